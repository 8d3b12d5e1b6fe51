// Directory lines of every shape format to the same tree texts however long they are: the
// name keeps its inner and leading blanks, the blanks before the size go, the token goes
// wherever it stands (occurrences taken left to right), and the unit's last three bytes drop.
#include "pages/loader/LoaderDirectory.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectoryLineShapes, TreeTextsOfOddLines) {
    struct Case {
        std::string line;
        std::string token;
        std::string text;
    };
    const Case cases[] = {
        {"A LBL LBL 1 KB", " LBL ", "ALBL   (1 KB)"},
        {"A  LBL LBL  1 KB", " LBL ", "A LBL   (1 KB)"},
        {"X LB LBL L 2 KB", " LBL ", "X LBL   (2 KB)"},
        {"ABCDEF", " LBL ", "ABC KB)"},
        {"", "", " KB)"},
        {"   ", " IMG ", " KB)"},
        {"NAME 1 KB", "", "NAME   (1 KB)"},
        {"  MY   NAME    IMG    77 KB", " IMG ", "  MY   NAME   (77 KB)"},
        {"TAB\tNAME  TXT  5 KB", " TXT ", "TAB\tNAME   (5 KB)"},
        {"a  16x16   16x16  4 KB", " 16x16 ", "a   (4 KB)"},
        {"SIZE_ONLY 5 KB", " LBL ", "SIZE_ONLY   (5 KB)"},
        {"  9 KB", " DBF ", "   (9 KB)"},
        {" TTF_TABLE TTF_TABLE ", " TTF_TABLE ", "TTF_TA KB)"},
        {"\xff\xfe  FNT  1\x80 KB", " FNT ", "\xff\xfe   (1\x80 KB)"},
    };
    for (const Case& c : cases) EXPECT_EQ(loaderdir::FormatDirectoryLine(c.line, c.token), c.text) << c.line;
}

TEST(DirectoryLineShapes, MegabyteLines) {
    // A long name with blanks inside it.
    std::string name(1 << 20, 'N');
    for (size_t i = 1; i < name.size(); i += 7) name[i] = ' ';
    EXPECT_EQ(loaderdir::FormatDirectoryLine(name + "  LBL  123 KB", " LBL "), name + "   (123 KB)");

    // A line of nothing but tokens before a short entry.
    std::string tokens;
    for (int i = 0; i < 200000; ++i) tokens += " LBL ";
    EXPECT_EQ(loaderdir::FormatDirectoryLine(tokens + "x 1 KB", " LBL "), "x   (1 KB)");

    // A reply of a great many short lines.
    std::string reply;
    for (int i = 0; i < 100000; ++i) reply += "L  LBL  1 KB\r\n";
    const loaderdir::Listing listing = loaderdir::ParseDirectoryReply(reply);
    ASSERT_EQ(listing[0].size(), 100000u);
    EXPECT_EQ(listing[0].back(), "L   (1 KB)");
}

}  // namespace
