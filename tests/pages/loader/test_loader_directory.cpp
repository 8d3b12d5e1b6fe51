// The printer memory directory: how "~MDIR" replies become tree texts (also malformed ones),
// the delete commands for picked objects, and the exact bytes of the page's directory, delete
// and delete-all exchanges on the fake port.
#include "LoaderPageFixture.h"

#include "pages/loader/LoaderDirectory.h"

#include <QPushButton>

#include <cstdio>

namespace {

using Texts = std::vector<std::string>;

// The expectations pin the tree text's shape: every occurrence of the token is cut out, the blanks
// before the size shrink to three, and the size ends in " KB)". For "LABEL1    LBL    12 KB" with
// " LBL " that gives "LABEL1   (12 KB)". A line with nothing left after the token, such as " LBL
// ", still yields " KB)".
TEST(DirectoryLine, FormatsNameAndSize) {
    struct Case {
        std::string line;
        // The type marker with one blank on each side, so "LBL" inside a name does not match.
        const char* token;
        const char* text;
    };
    const Case cases[] = {
        {"LABEL1    LBL    12 KB", " LBL ", "LABEL1   (12 KB)"},
        // Blanks inside the name stay, blanks in front of it too.
        {"MY LOGO  IMG  3 KB", " IMG ", "MY LOGO   (3 KB)"},
        {"  LEAD  TXT  7 KB", " TXT ", "  LEAD   (7 KB)"},
        // Trailing blanks and control bytes go before the unit is dropped.
        {std::string("F1  FNT  20 KB \t\r\0", 18), " FNT ", "F1   (20 KB)"},
        // A line that is only the token, and lines too short to carry a unit.
        {" LBL ", " LBL ", " KB)"},
        {"AB LBL ", " LBL ", "AB KB)"},
        {"A LBL ", " LBL ", "A KB)"},
        // Every occurrence of the token goes.
        {"X  DBF   DBF  9 KB", " DBF ", "X   (9 KB)"},
    };
    // Streaming the raw line names the failing case, since several inputs share a token.
    for (const Case& c : cases) EXPECT_EQ(loaderdir::FormatDirectoryLine(c.line, c.token), c.text) << c.line;
}

// The nine lists of a listing go by root: label, graphic, soft font, asian font (16x16 and 24x24),
// TrueType, TTF table, DBF, text, and last the free-memory line. An empty reply gives an empty
// listing, not nine empty lists.
TEST(DirectoryReply, SortsLinesUnderTheirRoots) {
    struct Case {
        const char* name;
        std::string reply;
        loaderdir::Listing listing;
    };
    // The second case shows that the first matching token in root order wins. "A  TTF  DBF  1 KB"
    // lands under TrueType with " DBF " kept in its text. " TTF " does not match " TTF_TABLE ", so
    // that line goes to its own root.
    const Case cases[] = {
        {"one of each kind",
         "L1  LBL  1 KB\r\nG1  IMG  2 KB\r\nV1  FNT  3 KB\r\nB1  16x16  4 KB\r\nT  TTF  5 KB\r\n"
         "U  TTF_TABLE  6 KB\r\nD1  DBF  7 KB\r\nX1  TXT  8 KB\r\n1024 KB free\r\n",
         {Texts{"L1   (1 KB)"}, Texts{"G1   (2 KB)"}, Texts{"V1   (3 KB)"}, Texts{"B1   (4 KB)"},
          Texts{"T   (5 KB)"}, Texts{"U   (6 KB)"}, Texts{"D1   (7 KB)"}, Texts{"X1   (8 KB)"},
          Texts{"1024 KB free"}}},
        {"token order decides, asian sizes keep reply order",
         "A  TTF  DBF  1 KB\r\nK2  24x24  9 KB\r\nK1  16x16  8 KB\r\n",
         {Texts{}, Texts{}, Texts{}, Texts{"K2   (9 KB)", "K1   (8 KB)"}, Texts{"A  DBF   (1 KB)"}, Texts{}, Texts{},
          Texts{}, Texts{}}},
        {"first free line wins, tokens are case-sensitive",
         "100 KB free\r\n50 KB free\r\nlow lbl 1 KB\r\n",
         {Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{"100 KB free"}}},
        {"no free line, a line cut without CR LF, empty lines and noise",
         "\r\n\r\nGARBAGE\xff\x01\r\nLAST  LBL  4 KB",
         {Texts{"LAST   (4 KB)"}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}}},
        {"a line break of LF alone does not split",
         "A LBL 1 KB\nB IMG 2 KB\r\n",
         {Texts{"A1 KB\nB IMG   (2 KB)"}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}, Texts{}}},
        {"empty reply", "", {}},
    };
    // Listings compare whole, so a line under the wrong root or in the wrong order fails the case.
    for (const Case& c : cases) EXPECT_EQ(loaderdir::ParseDirectoryReply(c.reply), c.listing) << c.name;
}

// The root text picks the letter: F, G, E, A, C, B, D or T. The name is everything before the last
// "(" with its trailing blanks dropped. TrueType and TTF table names are cut to their first byte,
// so "TA" deletes "T". The memory root, a node without "(", an unknown or wrongly cased root text,
// and a TrueType node without a name all give an empty string.
TEST(DeleteCommand, ByRootText) {
    struct Case {
        const char* root;
        const char* node;
        const char* command;
    };
    const Case cases[] = {
        {"Label", "LABEL1   (12 KB)", "~MDELF,LABEL1\r\n"},
        {"Graphic", "LOGO   (3 KB)", "~MDELG,LOGO\r\n"},
        {"Soft Font", "VA   (20 KB)", "~MDELE,VA\r\n"},
        {"Asian Font", "K1   (9 KB)", "~MDELA,K1\r\n"},
        {"True Type Font", "TA   (90 KB)", "~MDELC,T\r\n"},
        {"TTF Table", "TB   (1 KB)", "~MDELB,T\r\n"},
        {"DBF", "DATA   (7 KB)", "~MDELD,DATA\r\n"},
        {"Text", "NOTE   (2 KB)", "~MDELT,NOTE\r\n"},
        // The last "(" decides: the name keeps its own brackets.
        {"Label", "A (B)   (3 KB)", "~MDELF,A (B)\r\n"},
        {"Memory", "1024 KB free", ""},
        {"Label", "no bracket", ""},
        // A TrueType node without a name has no ID letter to delete by.
        {"True Type Font", "   (1 KB)", ""},
        {"label", "X   (1 KB)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(loaderdir::DeleteCommandFor(c.root, c.node), c.command) << c.node;
}

class LoaderDirectoryPage : public LoaderPage {
protected:
    // A negative child selects the root item itself, which is how the tests pick a root rather
    // than an object.
    void Select(int root, int child) {
        QTreeWidgetItem* node = frame->TreeRoot(root);
        frame->TreeView1->setCurrentItem(child < 0 ? node : node->child(child));
    }
};

TEST_F(LoaderDirectoryPage, RefreshAsksForTheDirectoryAndFillsTheTree) {
    // The reply comes in two pieces, so the listing has to join the reads before the memory line
    // is found.
    port.ReplyTo("~MDIR", {"\r\nLABEL1    LBL    12 KB\r\nLOGO  IMG  3 KB\r\n", "512 KB free\r\n"});
    frame->Btn_Refresh->click();

    // The page adds one CR LF before the command and two after it. An open count of zero means the
    // connection was closed again.
    EXPECT_EQ(port.Writes(), Texts{"\r\n~MDIR\r\n\r\n"});
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_EQ(Children(0), Texts{"LABEL1   (12 KB)"});
    EXPECT_EQ(Children(1), Texts{"LOGO   (3 KB)"});
    EXPECT_EQ(Children(8), Texts{"512 KB free"});
    EXPECT_TRUE(frame->TreeRoot(0)->isExpanded());
    EXPECT_TRUE(frame->Btn_Refresh->isEnabled() && frame->Btn_Del->isEnabled() && frame->Btn_FW->isEnabled());

    // The next refresh replaces the children.
    port.Clear();
    // A reply that is only CR LF holds no lines, so every root is emptied rather than kept.
    port.ReplyTo("~MDIR", {"\r\n"});
    frame->Btn_Refresh->click();
    for (int root = 0; root < loaderdir::kRootCount; ++root) EXPECT_TRUE(Children(root).empty()) << root;
}

// A printer full of objects: a directory of four hundred lines (about 11 KB), as a line
// delivers it in pieces, is listed whole, up to its last line.
TEST_F(LoaderDirectoryPage, RefreshListsADirectoryOfHundredsOfObjects) {
    // The reply begins with the same CR LF the printer sends before its lines.
    std::string reply = "\r\n";
    Texts labels, graphics;
    for (int i = 0; i < 400; ++i) {
        char name[16];
        // Every fourth object (i % 4 == 3) is a graphic. That gives 300 labels such as "LABEL000"
        // and 100 graphics such as "LOGO003"; sixteen bytes hold the longest name and its
        // terminator.
        std::snprintf(name, sizeof name, "%s%03d", i % 4 == 3 ? "LOGO" : "LABEL", i);
        reply += std::string(name) + (i % 4 == 3 ? "    IMG    3 KB\r\n" : "    LBL    12 KB\r\n");
        (i % 4 == 3 ? graphics : labels).push_back(std::string(name) + (i % 4 == 3 ? "   (3 KB)" : "   (12 KB)"));
    }
    reply += "9000 KB free\r\n";
    // The size check keeps the reply long enough to need many 512-byte reads.
    ASSERT_GT(reply.size(), 10000u);
    std::vector<std::string> pieces;
    // The 512-byte pieces cut lines in the middle, and the last piece is shorter.
    for (size_t at = 0; at < reply.size(); at += 512) pieces.push_back(reply.substr(at, 512));
    port.ReplyTo("~MDIR", pieces);

    frame->Btn_Refresh->click();
    EXPECT_EQ(Children(0), labels);
    EXPECT_EQ(Children(1), graphics);
    EXPECT_EQ(Children(8), Texts{"9000 KB free"});
}

TEST_F(LoaderDirectoryPage, DeleteFileSendsOneBlockThenReadsTheDirectoryAgain) {
    port.ReplyTo("~MDIR", {"\r\nLABEL1    LBL    12 KB\r\nA (B)  LBL  3 KB\r\n1 KB free\r\n"});
    frame->Btn_Refresh->click();
    port.Clear();
    // This second reply stands for the directory after the delete and is read on a second
    // connection.
    port.ReplyTo("~MDIR", {"\r\nA (B)  LBL  3 KB\r\n"});

    Select(0, 0);
    frame->Btn_Del->click();
    // The delete block is DeleteCommandFor's command framed by one CR LF before it and two after
    // it, written as a single write.
    EXPECT_EQ(port.Writes(), (Texts{"\r\n~MDELF,LABEL1\r\n\r\n\r\n", "\r\n~MDIR\r\n\r\n"}));
    EXPECT_EQ(port.Opens(), (Texts{"COM3", "COM3"}));
    EXPECT_EQ(Children(0), Texts{"A (B)   (3 KB)"});
}

TEST_F(LoaderDirectoryPage, DeleteFileOnARootOrTheMemoryLineSendsNothing) {
    port.ReplyTo("~MDIR", {"\r\nLABEL1  LBL  12 KB\r\n1 KB free\r\n"});
    frame->Btn_Refresh->click();
    port.Clear();
    // The two pairs are the label root itself and the free-memory line under root 8; neither opens
    // a connection.
    for (auto [root, child] : {std::pair{0, -1}, std::pair{8, 0}}) {
        Select(root, child);
        frame->Btn_Del->click();
        EXPECT_TRUE(port.Writes().empty()) << root;
        EXPECT_TRUE(port.Opens().empty()) << root;
    }
    // Nothing selected at all.
    frame->TreeView1->clearSelection();
    frame->Btn_Del->click();
    EXPECT_TRUE(port.Writes().empty());
}

TEST_F(LoaderDirectoryPage, DeleteAllThenReadsTheDirectoryOnASecondConnection) {
    port.ReplyTo("~MDIR", {"\r\n8 KB free\r\n"});
    frame->Btn_DelAll->click();
    // "~MDEL*" and the directory read each open the port, and the page shows no message box
    // afterwards.
    EXPECT_EQ(port.Writes(), (Texts{"\r\n~MDEL*\r\n\r\n", "\r\n~MDIR\r\n\r\n"}));
    EXPECT_EQ(port.Opens(), (Texts{"COM3", "COM3"}));
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_EQ(Children(8), Texts{"8 KB free"});
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LoaderDirectoryPage, TheFileButtonsAreOffWhileThePrinterIsBusy) {
    std::vector<bool> enabledAtWrite;
    // The hook records the four buttons' states at each write. The two writes of a delete-all give
    // eight entries, and all of them must be false.
    port.OnWrite([this, &enabledAtWrite](testsupport::FakePort&, const std::string&) {
        for (QPushButton* button : {frame->Btn_Del, frame->Btn_DelAll, frame->Btn_Refresh, frame->Btn_FW})
            enabledAtWrite.push_back(button->isEnabled());
    });
    frame->Btn_DelAll->click();
    EXPECT_EQ(enabledAtWrite, std::vector<bool>(8, false));
    for (QPushButton* button : {frame->Btn_Del, frame->Btn_DelAll, frame->Btn_Refresh, frame->Btn_FW})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

TEST_F(LoaderDirectoryPage, APrinterThatCannotBeOpenedLeavesEmptyRootsAndNoMessage) {
    port.ReplyTo("~MDIR", {"\r\nL  LBL  1 KB\r\n"});
    frame->Btn_Refresh->click();
    // The open is rejected only for the second refresh, after the first one has filled the label
    // root.
    port.RejectOpen("COM3");
    frame->Btn_Refresh->click();
    EXPECT_TRUE(Children(0).empty());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(frame->Btn_Refresh->isEnabled());
}

TEST_F(LoaderDirectoryPage, ObjectNamesFromThePrinterGoBackByteForByte) {
    // 0xC9 is a byte outside ASCII, so the name must not pass through a text conversion on its way
    // back.
    port.ReplyTo("~MDIR", {"\r\nETIQU\xC9TTE  LBL  1 KB\r\n"});
    frame->Btn_Refresh->click();
    port.Clear();
    Select(0, 0);
    frame->Btn_Del->click();
    ASSERT_FALSE(port.Writes().empty());
    EXPECT_EQ(port.Writes()[0], "\r\n~MDELF,ETIQU\xC9TTE\r\n\r\n\r\n");
}

}  // namespace
