// The bitmap soft font download file, rendered from an installed font (DejaVu Sans, from the
// fonts-dejavu-core package).
#include "pages/loader/fonts/SoftFont.h"

#include <gtest/gtest.h>

#include <optional>

using namespace fonts;
using platform::MonoBitmap;

namespace {

int Be16(const std::string& s, size_t at) {
    return int16_t((uint8_t(s[at]) << 8) | uint8_t(s[at + 1]));
}

std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

class DejaVu11 : public ::testing::Test {
protected:
    void SetUp() override {
        face = platform::FindFont("DejaVu Sans", "Book");
        ASSERT_TRUE(face) << "fonts-dejavu-core is not installed";
        font.emplace(*face);
        font->SetEmPixels(11);
    }
    std::optional<platform::FontFace> face;
    std::optional<platform::GlyphRenderer> font;
};

// One character record of a file, as read back.
struct Record {
    int code = 0;
    int n = 0;
    std::string descriptor;
    std::string rows;
};

// Reads the whole file back; fails the test on any framing fault.
std::vector<Record> ReadRecords(const std::string& file, char letter, std::string& header) {
    std::vector<Record> records;
    const std::string head = std::string("\r\n~MDELE,") + letter + "\r\n~J" + letter + "\n";
    EXPECT_EQ(file.substr(0, head.size()), head);
    size_t at = head.size();
    EXPECT_EQ(file.substr(at, 6), "\x1B)s64W");
    header = file.substr(at + 6, 64);
    at += 6 + 64;
    while (at < file.size() && file[at] == '\x1B') {
        Record r;
        size_t e = file.find('E', at);
        EXPECT_EQ(file.substr(at, 3), "\x1B*c");
        r.code = std::stoi(file.substr(at + 3, e - at - 3));
        at = e + 1;
        size_t w = file.find('W', at);
        EXPECT_EQ(file.substr(at, 3), "\x1B(s");
        r.n = std::stoi(file.substr(at + 3, w - at - 3));
        at = w + 1;
        r.descriptor = file.substr(at, 16);
        r.rows = file.substr(at + 16, r.n - 16);
        at += r.n;
        records.push_back(r);
    }
    EXPECT_EQ(file.substr(at), "AA\nBB\n");
    return records;
}

}  // namespace

TEST(SoftFontCrop, MeasuresOfSmallBitmaps) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;  // '#' ink
        int top, bottom, left;
    };
    const Case cases[] = {
        {"no ink", {"........", "........"}, 0, 0, 8},
        {"ink in the middle row", {"................", "...#..........#.", "................"}, 1, 1, 3},
        {"fewest left blanks over all rows", {"....#...", "..#.....", "......#.", "........"}, 0, 1, 2},
        {"ink in the first column", {"#.......", "........"}, 0, 1, 0},
        {"ink only in the second byte", {"........#.......", "................"}, 0, 1, 8},
    };
    for (const Case& c : cases) {
        MonoBitmap b(int(c.rows[0].size()), int(c.rows.size()));
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (c.rows[y][x] == '#') b.Set(x, y);
        EXPECT_EQ(CountTopBlankRows(b), c.top) << c.name;
        EXPECT_EQ(CountBottomBlankRows(b), c.bottom) << c.name;
        EXPECT_EQ(CountLeftBlankBits(b), c.left) << c.name;
    }
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
}

TEST_F(DejaVu11, CharacterRecordsAreByteExact) {
    // tmHeight 13, tmDescent 3 at 11 pixels.
    struct Case {
        int code;
        std::string record;
    };
    const Case cases[] = {
        // "A": 7 wide, ink rows 2-9, left blank 0; top offset (13 - 3) - 2 = 8; delta X 28.
        {'A', "\x1B*c65E\x1B(s24W" + Bytes({4, 0, 14, 1, 0, 0, 0, 0, 0, 8, 0, 8, 0, 8, 0, 28}) +
                  Bytes({0x10, 0x28, 0x28, 0x28, 0x44, 0x7C, 0x44, 0x82})},
        // ".": one dot in row 9, moved one column to the left.
        {'.', "\x1B*c46E\x1B(s17W" + Bytes({4, 0, 14, 1, 0, 0, 0, 1, 0, 1, 0, 8, 0, 1, 0, 16}) + Bytes({0x80})},
        // The space: no ink, so top and bottom 0, left 8 and a full-height blank glyph.
        {' ', "\x1B*c32E\x1B(s29W" + Bytes({4, 0, 14, 1, 0, 0, 0, 8, 0, 10, 0, 8, 0, 13, 0, 16}) + std::string(13, '\0')},
    };
    for (const Case& c : cases) {
        std::string out;
        WriteSoftFontGlyph(c.code, out, *font, "CP1252");
        EXPECT_EQ(out, c.record) << "code " << c.code;
    }
    std::string none;
    WriteSoftFontGlyph(31, none, *font, "CP1252");
    EXPECT_TRUE(none.empty());
}

TEST_F(DejaVu11, WholeFileFramesEveryCharacter) {
    const std::string file = BuildSoftFontFile('B', *font, "DejaVu Sans", "CP1252");
    std::string header;
    const auto records = ReadRecords(file, 'B', header);

    // Font descriptor: fixed values and the metrics of the font.
    ASSERT_EQ(header.size(), 64u);
    EXPECT_EQ(Be16(header, 0), 64);
    EXPECT_EQ(header[2], 0);
    EXPECT_EQ(header[3], 2);
    EXPECT_EQ(Be16(header, 6), 10);   // baseline: tmHeight - tmDescent
    EXPECT_EQ(Be16(header, 8), font->Metrics().maxCharWidth);
    EXPECT_EQ(Be16(header, 10), 13);  // cell height
    EXPECT_EQ(header[13], 1);
    EXPECT_EQ(Be16(header, 14), 14);
    EXPECT_EQ(Be16(header, 16), 10);
    EXPECT_EQ(Be16(header, 18), 13);
    EXPECT_EQ(Be16(header, 20), 10);
    EXPECT_EQ(header[25], 4);
    EXPECT_EQ(header[30], 1);         // underline position: 3 x 0.5 truncated
    EXPECT_EQ(header[31], 1);
    EXPECT_EQ(Be16(header, 32), 80);
    EXPECT_EQ(Be16(header, 34), font->Metrics().maxCharWidth);
    EXPECT_EQ(uint16_t(Be16(header, 42)), 0xB8EE);
    EXPECT_EQ(header.substr(48), std::string("DejaVu Sans") + std::string(5, '\0'));

    // Every code 32-255 once, in order (the font draws something for each, U+FFFD for the
    // undefined ones), and every record's byte count matches the rows that follow.
    ASSERT_EQ(records.size(), 224u);
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        EXPECT_EQ(r.code, int(32 + i));
        const int w8 = Be16(r.descriptor, 10), height = Be16(r.descriptor, 12), deltaX = Be16(r.descriptor, 14);
        EXPECT_EQ(w8 % 8, 0) << r.code;
        EXPECT_GT(deltaX, (w8 - 8) * 4) << r.code;
        EXPECT_LE(deltaX, w8 * 4) << r.code;
        EXPECT_EQ(r.n, 16 + height * (w8 / 8)) << r.code;
        EXPECT_EQ(int(r.rows.size()), r.n - 16) << r.code;
    }
    // A character wider than 8 pixels takes two bytes a row: "W" is 9 pixels at this size.
    const Record& w = records['W' - 32];
    EXPECT_EQ(Be16(w.descriptor, 10), 16);
    EXPECT_EQ(Be16(w.descriptor, 14), 36);
}

TEST(SoftFontHeader, FaceNameFieldIsSixteenBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"Arial", std::string("Arial") + std::string(11, '\0')},
        {"ExactlySixteenCh", "ExactlySixteenCh"},
        {"A Much Longer Face Name", "A Much Longer Fa"},
        {"", std::string(16, '\0')},
    };
    platform::FontMetrics tm{13, 10, 3, 21};
    for (const auto& [name, field] : cases) {
        std::string out;
        WriteSoftFontHeader(out, tm, name);
        ASSERT_EQ(out.size(), 70u) << name;
        EXPECT_EQ(out.substr(54), field) << name;
    }
}

TEST(SoftFontHeader, CommandHeadWithId) {
    EXPECT_EQ(SoftFontCommandHead('B'), "\r\n~MDELE,B\r\n~JB\n");
}
