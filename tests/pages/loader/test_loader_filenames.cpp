// File names on the loader page: the download list shows a chosen file's path as the file
// system names it and its object name in the printer's code page; the object name made from
// the file's name reaches the printer (and the command file) converted once to the code page;
// a name the code page cannot hold, or one that is not UTF-8, is refused with a message that
// names the file and nothing is sent for it.
#include "LoaderPageFixture.h"

#include "gui/GuiText.h"
#include "tests/support/GuiCodePageScope.h"

#include <QPushButton>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>

namespace {

using Texts = std::vector<std::string>;

const std::string kBuero = "B\xC3\xBCro";                                                    // Büro
const std::string kProshivka = "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0";  // Прошивка
const std::string kLabel = "\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB";                           // ラベル

struct NameCase {
    const char* what;
    const char* codePage;
    std::string stem;          // the file's name without its extension, as the file system holds it
    std::string printerName;   // the object name in the code page; empty when the name is refused
};

const NameCase kNameCases[] = {
    {"ASCII", "CP1252", "Logo_1", "Logo_1"},
    {"German under CP1252", "CP1252", kBuero, "B\xFCro"},
    {"Russian under CP1251", "CP1251", kProshivka, "\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE0"},
    {"Japanese under CP932", "CP932", kLabel, "\x83\x89\x83\x78\x83\x8B"},
    {"Russian under CP1252", "CP1252", kProshivka, ""},
    {"Japanese under CP1251", "CP1251", kLabel, ""},
    {"Vietnamese under CP1258", "CP1258", "B\xE1\xBA\xA3n_in", "Ba\xD2n_in"},
    {"not UTF-8", "CP1252", "B\xFCro", ""},
};

class LoaderFileNames : public LoaderPage {
protected:
    void Reset() {
        frame->ClearDownloadList();
        boxes.boxes.clear();
        port.Clear();
    }
};

TEST_F(LoaderFileNames, ACmdFileNamedInTheFileSystemGoesToThePrinterInItsCodePage) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.what);
        testsupport::GuiCodePageScope codePage(c.codePage);
        Reset();
        const std::string path = MakeFile(c.stem + ".cmd", "^L\r\nE\r\n");
        chosenFiles.push_back(path);
        frame->BitBtn_CmdClick();

        if (c.printerName.empty()) {
            // Refused: one message, nothing in the list, nothing for the printer.
            EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
            EXPECT_EQ(GridRows(), 1);
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_NE(boxes.boxes[0].text.find("rename it and choose it again"), std::string::npos) << boxes.boxes[0].text;
            frame->Btn_Download->click();
            EXPECT_TRUE(port.Writes().empty());
            continue;
        }
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_EQ(TXeLoaderFrame::DownloadNames, Texts{c.printerName});
        EXPECT_EQ(TXeLoaderFrame::DownloadFiles, Texts{path});
        // The grid shows both as they read: the object name through the code page, the path
        // as the file system names it (UTF-8).
        // (A letter the code page holds as a base letter and a mark shows as those two.)
        EXPECT_EQ(QString::fromStdString(Cell(1, 2)).normalized(QString::NormalizationForm_C).toStdString(), c.stem);
        EXPECT_EQ(Cell(1, 3), path);

        frame->Btn_Download->click();
        ASSERT_GE(port.Writes().size(), 2u);
        EXPECT_EQ(port.Writes()[0], "\r\n~MDELF," + c.printerName + "\r\n");
        EXPECT_EQ(port.Writes()[1], "^F" + c.printerName + "\r\n");
        if (c.stem != c.printerName) EXPECT_EQ(port.Written().find(c.stem), std::string::npos);
    }
}

// Every chooser that makes an object name from a file's name refuses the same names; the
// command file (MorvinUpdate's "Combine") carries the converted name.
TEST_F(LoaderFileNames, EveryChooserConvertsOnceAndTheCommandFileCarriesTheCodePageName) {
    testsupport::GuiCodePageScope codePage("CP1252");
    const struct {
        const char* what;
        void (TXeLoaderFrame::*chooser)();
        const char* extension;
        const char* type;
    } choosers[] = {
        {"Graphics", &TXeLoaderFrame::BitBtn_ImgClick, ".bmp", "IMG"},
        {"Cmd File", &TXeLoaderFrame::BitBtn_CmdClick, ".cmd", "LBL"},
        {"Any File", &TXeLoaderFrame::BitBtn_AnyClick, ".bin", "ANY"},
        {"Text File", &TXeLoaderFrame::BitBtn_TxtClick, ".txt", "TXT"},
        {"DBF", &TXeLoaderFrame::BitBtn_DBFClick, ".dbf", "DBF"},
    };
    for (const auto& c : choosers) {
        SCOPED_TRACE(c.what);
        Reset();
        chosenFiles.push_back(MakeFile(kProshivka + c.extension, "x"));
        (frame.get()->*c.chooser)();
        if (std::string(c.type) == "ANY") {
            // No command carries an "Any File" entry's name: it is taken, only shown.
            EXPECT_EQ(TXeLoaderFrame::DownloadNames, Texts{"????????"});
            EXPECT_TRUE(boxes.boxes.empty());
            frame->Btn_Download->click();
            EXPECT_EQ(port.Writes().front(), "x");
            Reset();
        } else {
            EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
            EXPECT_EQ(boxes.boxes.size(), 1u);
        }

        chosenFiles.push_back(MakeFile(kBuero + c.extension, "x"));
        (frame.get()->*c.chooser)();
        EXPECT_EQ(TXeLoaderFrame::DownloadTypes, Texts{c.type});
        EXPECT_EQ(TXeLoaderFrame::DownloadNames, Texts{"B\xFC" "ro"});
    }

    Reset();
    chosenFiles.push_back(MakeFile(kBuero + ".cmd", "^L\r\n"));
    frame->BitBtn_CmdClick();
    const std::string file = dir.File("ObjectDownload.cmd");
    frame->WriteDownloadListToFile(file);
    EXPECT_EQ(testsupport::TempDir::Read(file), "\r\n~MDELF,B\xFCro\r\n^FB\xFCro\r\n^L\r\n");
}

// A path shows as the file system names it whatever the code page, also with characters the
// code page lacks in its folders; only the object name goes through the code page. With
// MORVIN_SCREENSHOTS set to a folder the list is saved there as PNG.
TEST_F(LoaderFileNames, PathsShowAsTheFileSystemNamesThemWhateverTheCodePage) {
    const struct {
        const char* view;
        const char* codePage;
        std::string folder;
        std::string stem;
    } cases[] = {
        {"download-list-german", "CP1252", "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B", kBuero},
        {"download-list-russian", "CP1251", "B\xC3\xBCro-Ablage", kProshivka},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        testsupport::GuiCodePageScope codePage(c.codePage);
        Reset();
        std::filesystem::create_directory(dir.File(c.folder));
        const std::string label = MakeFile(c.folder + "/" + c.stem + ".cmd", "^L\r\n");
        const std::string text = MakeFile(c.folder + "/" + c.stem + "-Notiz.txt", "text");
        chosenFiles = {label, text};
        frame->BitBtn_CmdClick();
        frame->BitBtn_TxtClick();
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ((Texts{Cell(1, 2), Cell(1, 3), Cell(2, 2), Cell(2, 3)}),
                  (Texts{c.stem, label, c.stem + "-Notiz", text}));
        if (const char* folder = std::getenv("MORVIN_SCREENSHOTS")) {
            frame->resize(1100, 480);
            frame->Grid_Download->setColumnWidth(3, 620);   // the whole path, for the picture
            frame->PageCtrl_Main->setCurrentWidget(frame->Tab_Download);
            frame->show();
            QCoreApplication::processEvents();
            frame->grab().save(QString::fromStdString(std::string(folder) + "/" + c.view + ".png"));
            frame->hide();
        }
    }
}

// A path in the page's error texts reads as the file system names it, in the code page.
TEST_F(LoaderFileNames, ErrorTextsCarryPathsInTheCodePage) {
    testsupport::GuiCodePageScope codePage("CP1252");
    std::filesystem::create_directory(dir.File("B\xC3\xBCro"));
    platform::SetProgramFilePath(dir.File("B\xC3\xBCro/MorvinLoader"));
    MakeFile("B\xC3\xBCro/Temp", "a file where the work folder belongs");
    try {
        TXeLoaderFrame::WorkFolder();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot creat " + dir.Path().string() + "/B\xFCro/Temp");
    }
}

// The message names the file as the file system names it and each character the code page
// lacks; a name that is not UTF-8 is named with its undecodable bytes kept.
TEST(UnusableFileNameMessage, NamesTheFileAndTheCharacters) {
    const struct {
        const char* what;
        const char* codePage;
        std::string path;
        std::string name;
        const char* expected;
    } cases[] = {
        {"Russian under CP1252", "CP1252", "/home/u/" + kProshivka + "-" + kBuero + ".cmd", kProshivka + "-" + kBuero,
         "The name of the file \"/home/u/\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0-B\xC3\xBCro.cmd\" "
         "holds characters that the printer's code page CP1252 does not have: "
         "\xD0\x9F \xD1\x80 \xD0\xBE \xD1\x88 \xD0\xB8 \xD0\xB2 \xD0\xBA \xD0\xB0. "
         "Nothing was added for this file; rename it and choose it again."},
        {"Japanese under CP1251", "CP1251", "/l/" + kLabel + ".cmd", kLabel,
         "The name of the file \"/l/\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB.cmd\" holds characters that the printer's "
         "code page CP1251 does not have: \xE3\x83\xA9 \xE3\x83\x99 \xE3\x83\xAB. "
         "Nothing was added for this file; rename it and choose it again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = UnusableFileNameText(c.path, platform::FromUtf8Strict(c.name, c.codePage), c.codePage);
        EXPECT_EQ(text.toStdString(), c.expected);
    }
    const std::string latin1 = "/x/B\xFCro.cmd";
    const QString text = UnusableFileNameText(latin1, platform::FromUtf8Strict("B\xFCro", "CP1252"), "CP1252");
    EXPECT_TRUE(text.startsWith("The name of the file \"/x/B")) << text.toStdString();
    EXPECT_TRUE(text.contains("is not valid UTF-8")) << text.toStdString();
    // The path in it is the one on the disk, byte for byte.
    const QString shown = text.section('"', 1, 1);
    EXPECT_EQ(FileNameFromQ(shown), latin1);
}

// File names are shown as the file system names them and come back byte for byte, whatever
// the code page, also names that are not valid UTF-8.
TEST(FileNameText, ShowsNamesAsTheFileSystemNamesThemAndGivesTheBytesBack) {
    const struct {
        const char* what;
        std::string bytes;
        std::u16string shown;
    } cases[] = {
        {"ASCII", "/tmp/a b.bin", u"/tmp/a b.bin"},
        {"German", "Firmware-B\xC3\xBCro.bin", u"Firmware-B\u00FCro.bin"},
        {"Russian", kProshivka + ".bin", u"\u041F\u0440\u043E\u0448\u0438\u0432\u043A\u0430.bin"},
        {"Japanese", kLabel, u"\u30E9\u30D9\u30EB"},
        {"outside the basic plane", "\xF0\x9F\x93\x84.txt", u"\U0001F4C4.txt"},
        {"Latin-1 byte", "B\xFCro", u"B\xDCFCro"},
        {"cut-off sequence at the end", "a\xE3\x83", u"a\xDCE3\xDC83"},
        {"encoded surrogate", "\xED\xB3\xBC", u"\xDCED\xDCB3\xDCBC"},
        {"overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"byte-order mark first", "\xEF\xBB\xBF" "a.bin", u"\uFEFFa.bin"},
        {"stray continuation after a character", "\xC3\xBC\xBC", u"\u00FC\xDCBC"},
    };
    for (const char* cp : {"CP1252", "CP1251", "CP932"}) {
        testsupport::GuiCodePageScope codePage(cp);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(cp) + " " + c.what);
            const QString shown = FileNameToQ(c.bytes);
            EXPECT_EQ(shown.toStdU16String(), c.shown);
            EXPECT_EQ(FileNameFromQ(shown), c.bytes);
        }
    }
    // Every single byte and every pair of bytes comes back.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string bytes{char(a), char(b), 'x'};
            ASSERT_EQ(FileNameFromQ(FileNameToQ(bytes)), bytes) << a << " " << b;
        }
}

}  // namespace
