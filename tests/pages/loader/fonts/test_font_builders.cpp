// The font builders with their dialogs, driven through a recorded host in place of the loader
// page: the files they leave in Temp, the list entries they add, and their refusals.
#include "pages/loader/fonts/AsianFont.h"
#include "pages/loader/fonts/FontBuilders.h"
#include "pages/loader/fonts/FontFiles.h"
#include "pages/loader/fonts/FontUi.h"
#include "pages/loader/fonts/SoftFont.h"
#include "pages/loader/fonts/TDownLoadAsianFontForm.h"
#include "pages/loader/fonts/TSelectFontTypeForm.h"
#include "pages/loader/fonts/TfrmDownloadTTFSelect.h"
#include "platform/ProgramFile.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"
#include "platform/EventPump.h"
#include "tests/pages/loader/fonts/FontFixture.h"
#include "tests/pages/loader/fonts/FontTestApp.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/GuiCodePageScope.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace fonts;
using testsupport::TempDir;

namespace {

// One download-list entry as the host received it; the defaulted == lets a test compare a whole
// entry at once.
struct Entry {
    std::string type, name, file, extra;
    int64_t size;
    bool operator==(const Entry&) const = default;
};

// Stands in for the loader page: texts come from its maps, IDs from a queue, and every pick, list
// change, refresh and grid fill is recorded for the tests to check.
class RecordingHost : public TFontHost {
public:
    QWidget owner;
    QFileDialog openDialog;
    std::map<std::string, std::string> loaderTexts, commonTexts;
    std::vector<std::string> pickAnswers;       // one per PickFontId call; "" declines
    // Each PickFontId call as (prefix, tree root), kept even when the answer declines, so a test
    // can tell whether a builder asked for an ID at all.
    std::vector<std::pair<std::string, int>> picks;
    // Texts per tree root; a root a test never filled is read as empty, since operator[] creates
    // it.
    std::map<int, std::vector<std::string>> tree;
    // Kept in step with entries by index, because the builders read the list through EntryTypes
    // and EntryNames.
    std::vector<std::string> types, names;
    std::vector<Entry> entries;
    int refreshes = 0, gridFills = 0;

    QWidget* Owner() override { return &owner; }
    std::string LoaderText(const std::string& key) override { return loaderTexts[key]; }
    std::string CommonText(const std::string& key) override { return commonTexts[key]; }
    // Answers are used front first; once they run out every further call declines with "".
    std::string PickFontId(const std::string& prefix, int root) override {
        picks.emplace_back(prefix, root);
        if (pickAnswers.empty()) return "";
        std::string id = pickAnswers.front();
        pickAnswers.erase(pickAnswers.begin());
        return id;
    }
    std::vector<std::string> TreeRootTexts(int root) override { return tree[root]; }
    void RefreshTargetView() override { ++refreshes; }
    QFileDialog& OpenDialog() override { return openDialog; }
    QFontDialog* FontDialog() override { return nullptr; }
    const std::vector<std::string>& EntryTypes() override { return types; }
    const std::vector<std::string>& EntryNames() override { return names; }
    void AddDownloadEntry(const std::string& type, const std::string& name, const std::string& path,
                          const std::string& extra, int64_t size) override {
        entries.push_back({type, name, path, extra, size});
        types.push_back(type);
        names.push_back(name);
    }
    // Erases the same index from all three vectors so types and names stay aligned with entries.
    void RemoveDownloadEntry(int index) override {
        entries.erase(entries.begin() + index);
        types.erase(types.begin() + index);
        names.erase(names.begin() + index);
    }
    void FillDownloadGrid() override { ++gridFills; }
};

// Fixture whose file dialogs answer with chosenFile and whose font dialogs answer with chosenFont,
// an empty value cancelling either; the file dialog hook also keeps the last dialog's filters and
// folder for checks.
class FontBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFilePath(dir.File("MorvinLoader"));
        SetFileDialogHook([this](QFileDialog& dialog, std::string& path) {
            dialogFilters = dialog.nameFilters();
            dialogFolder = dialog.directory().absolutePath().toStdString();
            path = chosenFile;
            return !chosenFile.empty();
        });
        SetFontDialogHook([this](QFontDialog&, TFontChoice& choice) {
            if (chosenFont.family.empty()) return false;
            choice = chosenFont;
            return true;
        });
    }
    // Every hook is reset, the modal hook that single tests set included, so none carries into the
    // next test.
    void TearDown() override {
        SetModalHook({});
        SetFileDialogHook({});
        SetFontDialogHook({});
        platform::SetProgramFilePath("");
    }
    static std::string DejaVuFile() { return platform::FindFont("DejaVu Sans", "Book")->file; }

    TempDir dir;
    RecordingHost host;
    testsupport::BoxRecorder boxes;   // boxes.answer: the answer to every box
    std::string chosenFile;
    QStringList dialogFilters;
    std::string dialogFolder;
    TFontChoice chosenFont;
};

}  // namespace

// Runs both file builders on one host. The letter after the "T" prefix becomes the header's letter
// (TB gives B, TA gives A), the body is the chosen file unchanged, and the entry size counts
// header plus body; font IDs are picked under tree root 4, table IDs under root 5.
TEST_F(FontBuilders, TrueTypeFontFileAndTableFiles) {
    const std::string font = dir.Write("Vera Font.ttf", std::string(70000, 'f'));
    std::filesystem::create_directory(dir.File("TTF_Table"));
    const std::string table = dir.Write("TTF_Table/my.table.bin", "TABLE");
    struct Case {
        void (*builder)(TFontHost&);
        std::string chosen, id, file, type, header;
        size_t bodySize;
        int root;
    };
    // The table file "my.table.bin" loses only ".bin" in the header, its 5-byte body gives ",5",
    // and its download file carries "Table" before the ID.
    const Case cases[] = {
        {AddTrueTypeFontFile, font, "TB", "MorvinLoader_TB.Bin", "TTF", "\r\n~MDELC,B\r\n~H,TTF,BVera Font,70000\r", 70000, 4},
        {AddTrueTypeTable, table, "TA", "MorvinLoader_TableTA.Bin", "TTF_TABLE", "\r\n~MDELB,A\r\n~H,TTF_TABLE,Amy.table,5\r", 5, 5},
    };
    for (const Case& c : cases) {
        chosenFile = c.chosen;
        host.pickAnswers = {c.id};
        c.builder(host);
        const std::string path = dir.File("Temp") + "/" + c.file;
        const std::string written = TempDir::Read(path);
        ASSERT_EQ(written.size(), c.header.size() + c.bodySize) << c.file;
        EXPECT_EQ(written.substr(0, c.header.size()), c.header);
        EXPECT_EQ(written.substr(c.header.size()), TempDir::Read(c.chosen));
        ASSERT_FALSE(host.entries.empty());
        EXPECT_EQ(host.entries.back(), (Entry{c.type, c.id, path, "", int64_t(written.size())}));
        EXPECT_EQ(host.picks.back(), std::make_pair(std::string("T"), c.root));
    }
    // Each successful build fills the grid once. Folder and filters are those of the last dialog,
    // the table one: it opens in TTF_Table and offers two filters, the .bin table filter first.
    EXPECT_EQ(host.gridFills, 2);
    EXPECT_EQ(dialogFolder, dir.File("TTF_Table"));
    ASSERT_EQ(dialogFilters.size(), 2);
    EXPECT_TRUE(dialogFilters[0].startsWith("*.bin (True Type Font Table)")) << dialogFilters[0].toStdString();
}

// The name a TrueType font or table file gives goes into the download file's header in the
// printer's code page; a name the code page cannot hold (or that is not UTF-8) is refused
// before an ID is asked, and nothing is written.
TEST_F(FontBuilders, TrueTypeFileNamesGoIntoTheHeaderInTheCodePage) {
    std::filesystem::create_directory(dir.File("TTF_Table"));
    const struct {
        const char* what;
        const char* codePage;
        void (*builder)(TFontHost&);
        std::string file;
        std::string headerName;   // empty: refused
    } cases[] = {
        {"German font under CP1252", "CP1252", AddTrueTypeFontFile, "B\xC3\xBCro.ttf", "B\xFCro"},
        {"Russian table under CP1251", "CP1251", AddTrueTypeTable,
         "TTF_Table/\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0.bin", "\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE0"},
        {"Japanese font under CP932", "CP932", AddTrueTypeFontFile, "\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB.ttf",
         "\x83\x89\x83\x78\x83\x8B"},
        {"Japanese font under CP1252", "CP1252", AddTrueTypeFontFile, "\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB.ttf", ""},
        {"Russian table under CP1252", "CP1252", AddTrueTypeTable,
         "TTF_Table/\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0.bin", ""},
        {"font name not UTF-8", "CP1252", AddTrueTypeFontFile, "B\xFCro.ttf", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::GuiCodePageScope codePage(c.codePage);
        // The comma operator clears all four recorders, so nothing from the previous case counts
        // toward this one.
        host.entries.clear(), host.types.clear(), host.names.clear(), host.picks.clear();
        boxes.boxes.clear();
        // Temp is removed so that a refusal can be seen as Temp never being made.
        std::filesystem::remove_all(dir.File("Temp"));
        chosenFile = dir.Write(c.file, "FONT");
        host.pickAnswers = {"TE"};
        c.builder(host);
        // A refused name must show exactly one box, ask for no ID, add no entry and create no Temp
        // folder.
        if (c.headerName.empty()) {
            EXPECT_TRUE(host.picks.empty());
            EXPECT_TRUE(host.entries.empty());
            EXPECT_FALSE(std::filesystem::exists(dir.File("Temp")));
            EXPECT_EQ(boxes.boxes.size(), 1u);
            continue;
        }
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_EQ(host.entries.size(), 1u);
        const std::string written = TempDir::Read(host.entries[0].file);
        const bool table = c.builder == AddTrueTypeTable;
        // With ID "TE" the letter is E, and the 4-byte body "FONT" gives ",4"; only the converted
        // name differs between cases.
        EXPECT_EQ(written, std::string(table ? "\r\n~MDELB,E\r\n~H,TTF_TABLE,E" : "\r\n~MDELC,E\r\n~H,TTF,E") +
                               c.headerName + ",4\rFONT");
    }
}

// The second file is shorter than the first, so the exact content check shows the old download
// file is replaced whole rather than overwritten in place with the old tail left behind.
TEST_F(FontBuilders, SameIdReplacesTheEarlierFile) {
    chosenFile = dir.Write("a.ttf", "first font, longer");
    host.pickAnswers = {"TC"};
    AddTrueTypeFontFile(host);
    chosenFile = dir.Write("b.ttf", "second");
    host.pickAnswers = {"TC"};
    AddTrueTypeFontFile(host);
    EXPECT_EQ(TempDir::Read(dir.File("Temp/MorvinLoader_TC.Bin")), "\r\n~MDELC,C\r\n~H,TTF,Cb,6\rsecond");
}

// Four builds that must each stop early. The declined ID, the one-character ID and the soft font
// each ask for an ID, the soft font before its font dialog is cancelled; the cancelled open dialog
// asks for none, so three picks in all.
TEST_F(FontBuilders, NothingIsWrittenWithoutAnIdOrAFile) {
    chosenFile = dir.Write("a.ttf", "font");
    host.pickAnswers = {""};  // the user declines the ID
    AddTrueTypeFontFile(host);
    host.pickAnswers = {"T"};  // anything but two characters
    AddTrueTypeTable(host);
    chosenFile.clear();        // the open dialog cancelled: no ID asked
    AddTrueTypeFontFile(host);
    chosenFont = {};           // the font dialog cancelled
    host.pickAnswers = {"VA"};
    AddSoftFont(host);
    EXPECT_TRUE(host.entries.empty());
    EXPECT_EQ(host.picks.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("Temp/MorvinLoader_VA.Bin")));
    EXPECT_EQ(host.gridFills, 0);
}

// Each failure below leaves the builder as a std::runtime_error, and no entry is added.
TEST_F(FontBuilders, ErrorsEndTheBuilderWithNothingAdded) {
    // Temp cannot be made: a file stands in its place.
    dir.Write("Temp", "not a folder");
    chosenFile = dir.Write("a.ttf", "font");
    host.pickAnswers = {"TA"};
    try {
        AddTrueTypeFontFile(host);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot creat " + dir.File("Temp"));
    }
    // A font file that cannot be read: the error comes before the ID is asked.
    chosenFile = dir.File("gone.ttf");
    EXPECT_THROW(AddTrueTypeFontFile(host), std::runtime_error);
    // A soft font whose face is not installed: no other font is taken in its place.
    chosenFont = {"No Such Family Here", "", 11};
    host.pickAnswers = {"VA"};
    try {
        AddSoftFont(host);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "The font \"No Such Family Here\" is not installed");
    }
    EXPECT_TRUE(host.entries.empty());
    // Two picks: the Temp failure comes after its ID was asked, the unreadable font file fails
    // before any ID, and the missing family fails after its ID.
    EXPECT_EQ(host.picks.size(), 2u);
}

// With no code page scope set, the file must equal BuildSoftFontFile on the same face at 11 pixels
// per em under CP1252, and it begins with "~MDELE,B" for ID VB; soft font IDs use prefix "V" under
// tree root 2.
TEST_F(FontBuilders, SoftFontFileFromTheChosenFont) {
    chosenFont = {"DejaVu Sans", "Book", 11};
    host.pickAnswers = {"VB"};
    AddSoftFont(host);
    const std::string path = dir.File("Temp/MorvinLoader_VB.Bin");
    platform::GlyphRenderer font(*platform::FindFont("DejaVu Sans", "Book"));
    font.SetEmPixels(11);
    const std::string written = TempDir::Read(path);
    EXPECT_EQ(written, BuildSoftFontFile('B', font, "DejaVu Sans", "CP1252"));
    EXPECT_EQ(written.substr(0, 16), "\r\n~MDELE,B\r\n~JB\n");
    ASSERT_EQ(host.entries.size(), 1u);
    EXPECT_EQ(host.entries[0], (Entry{"FNT", "VB", path, "", int64_t(written.size())}));
    EXPECT_EQ(host.picks[0], std::make_pair(std::string("V"), 2));
}

// The modal hook plays the user: it selects the DejaVu Sans row, checks that the preview label and
// the OK caption follow, and clicks OK. The download file is the installed font file whole behind
// a header carrying that file's size.
TEST_F(FontBuilders, InstalledTrueTypeFontFromTheList) {
    SetModalHook([](QDialog& d) {
        auto& form = dynamic_cast<TfrmDownloadTTFSelect&>(d);
        for (int r = 0; r < form.StringGrid1->rowCount(); ++r)
            if (form.StringGrid1->item(r, 0)->text() == "DejaVu Sans (TrueType)") form.StringGrid1->setCurrentCell(r, 1);
        EXPECT_EQ(form.stText->text(), "DejaVu Sans (TrueType)");  // the preview follows the row
        EXPECT_EQ(form.Button1->text(), "OK");                      // no language: design captions
        form.Button1Click();
        return form.result();
    });
    host.pickAnswers = {"TA"};
    AddInstalledTrueTypeFont(host);
    const std::string font = TempDir::Read(DejaVuFile());
    const std::string header = "\r\n~MDELC,A\r\n~H,TTF,ADejaVu Sans (TrueType)," + std::to_string(font.size()) + "\r";
    EXPECT_EQ(TempDir::Read(dir.File("Temp/MorvinLoader_TA.Bin")), header + font);
    ASSERT_EQ(host.entries.size(), 1u);
    EXPECT_EQ(host.entries[0].type, "TTF");

    // Cancel: no ID is asked and nothing is added.
    SetModalHook([](QDialog& d) {
        dynamic_cast<TfrmDownloadTTFSelect&>(d).Button2Click();
        return d.result();
    });
    AddInstalledTrueTypeFont(host);
    // The only pick is still the one from the first build; the cancelled list asked for none.
    EXPECT_EQ(host.picks.size(), 1u);
    EXPECT_EQ(host.entries.size(), 1u);
}

// The list shows each font's file by its name (the full path is the cell's tip and what a
// choice returns) and opens with the preview of its current row.
TEST(TrueTypeFontList, ShowsFileNamesWithTheirPathsAsTipsAndPreviewsTheCurrentRowAtOnce) {
    // No modal hook is involved: the form's constructor alone fills the grid and makes row 0
    // current.
    TfrmDownloadTTFSelect form;
    ASSERT_GT(form.StringGrid1->rowCount(), 0);
    ASSERT_EQ(form.StringGrid1->currentRow(), 0);
    const QString first = form.StringGrid1->item(0, 0)->text();
    EXPECT_EQ(form.stText->text(), first);
    // The preview family is the row text before "(", trimmed: "DejaVu Sans (TrueType)" previews
    // family "DejaVu Sans".
    EXPECT_EQ(form.stText->font().family(), first.section('(', 0, 0).trimmed());
    for (int r = 0; r < form.StringGrid1->rowCount(); ++r) {
        QTableWidgetItem* file = form.StringGrid1->item(r, 1);
        // The path is held as bytes under Qt::UserRole; the shown name and the tip are both made
        // from those bytes through FileNameToQ.
        const std::string path = file->data(Qt::UserRole).toByteArray().toStdString();
        ASSERT_EQ(path.front(), '/') << path;
        EXPECT_EQ(file->text(), FileNameToQ(path.substr(path.find_last_of('/') + 1))) << path;
        EXPECT_EQ(file->toolTip(), FileNameToQ(path));
    }
    form.StringGrid1->setCurrentCell(form.StringGrid1->rowCount() - 1, 0);
    // OK takes the path of the current row, here the last one.
    form.Button1Click();
    EXPECT_EQ(form.FontFile,
              form.StringGrid1->item(form.StringGrid1->rowCount() - 1, 1)->data(Qt::UserRole).toByteArray().toStdString());
}

// Faces are kept only with TrueType outlines in a .ttf or .ttc file of either case; "Regular" and
// "Book" are dropped from the shown name while "Bold" and "Italic" stay, and rows come in the name
// order expected below. A face whose file is gone still gets a row.
TEST(TrueTypeFontRows, FilterNamesSizesAndOrder) {
    TempDir dir;
    const std::string ttf = dir.Write("a.ttf", "1234");
    const std::string ttc = dir.Write("c.TTC", "12");
    const std::string otf = dir.Write("b.otf", "123");
    const std::string big = dir.Write("huge.ttf", "");
    // A sparse file of 5 << 30 = 5368709120 bytes, beyond 32 bits, whose row must show the size
    // whole.
    std::filesystem::resize_file(big, 5ull << 30);  // sparse: sizes past 4 GiB are shown in full
    const std::vector<platform::FontFace> faces = {
        {"zeta", "Regular", ttf, 0, "TrueType", false, "", {}},
        {"Alpha", "Bold", ttf, 0, "TrueType", false, "", {}},
        {"Coll", "Book", ttc, 1, "TrueType", false, "", {}},
        {"Cff", "Regular", otf, 0, "CFF", false, "", {}},          // not TrueType outlines
        {"OtfTT", "Regular", otf, 0, "TrueType", false, "", {}},   // TrueType, but not a .ttf/.ttc file
        {"Gone", "Italic", dir.File("gone.ttf"), 0, "TrueType", false, "", {}},
        {"Huge", "Regular", big, 0, "TrueType", false, "", {}},
    };
    const std::vector<TTrueTypeRow> expected = {
        {"Alpha Bold (TrueType)", ttf, "4 Bytes"},
        {"Coll (TrueType)", ttc, "2 Bytes"},
        {"Gone Italic (TrueType)", dir.File("gone.ttf"), "4294967295 Bytes"},
        {"Huge (TrueType)", big, "5368709120 Bytes"},
        {"zeta (TrueType)", ttf, "4 Bytes"},
    };
    EXPECT_EQ(TrueTypeFontRows(faces), expected);
}

// The kind dialog takes title, radio and OK texts from the host; a key the host has no text for
// leaves the design caption. Choosing the table radio runs the table builder with t.bin and ID TD
// and refreshes the view once; a rejected dialog runs nothing and does not refresh.
TEST_F(FontBuilders, FontButtonRunsTheChosenBuilder) {
    host.loaderTexts = {{"RBtn_TTF", "TTF!"}, {"Title_SelFontType", "Kind?"}, {"RBtn_TTFTable", "Table!"}};
    host.commonTexts = {{"OK", "Fine"}};
    chosenFile = dir.Write("t.bin", "T");
    host.pickAnswers = {"TD"};
    SetModalHook([](QDialog& d) {
        auto& form = dynamic_cast<TSelectFontTypeForm&>(d);
        EXPECT_EQ(form.windowTitle(), "Kind?");
        EXPECT_EQ(form.RBtn_TTF->text(), "TTF!");
        EXPECT_EQ(form.RBtn_TTFFile->text(), "True Type Font (TTF) from file");
        EXPECT_EQ(form.RBtn_SoftFont->text(), "Soft Font");  // an empty text keeps the design one
        EXPECT_EQ(form.Btn_OK->text(), "Fine");
        EXPECT_TRUE(form.RBtn_SoftFont->isChecked());
        form.RBtn_TTFTable->setChecked(true);
        return int(QDialog::Accepted);
    });
    BitBtn_FontClick(host);
    EXPECT_EQ(host.refreshes, 1);
    ASSERT_EQ(host.entries.size(), 1u);
    EXPECT_EQ(host.entries[0].type, "TTF_TABLE");

    SetModalHook([](QDialog&) { return int(QDialog::Rejected); });
    BitBtn_FontClick(host);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(host.entries.size(), 1u);
}

namespace {

// Answers the Asian font dialog: picks the set and size, clicks "Create Font File", answers
// the ID dialog with the item, and returns the dialog's result.
TModalHook AsianAnswers(int set, int sizeItem, int idItem, QStringList* idItems = nullptr) {
    // One hook answers both dialogs: the ID dialog is told apart by its type, and any other dialog
    // must be the Asian font form, where the set's radio is clicked, that set's own size box is
    // set and the create button is pressed.
    return [=](QDialog& d) {
        if (auto* id = dynamic_cast<TfrmSelectID*>(&d)) {
            if (idItems) {
                idItems->clear();
                for (int i = 0; i < id->cbFontID->count(); ++i) idItems->append(id->cbFontID->itemText(i));
            }
            // A negative idItem cancels the ID dialog.
            if (idItem < 0) return int(QDialog::Rejected);
            id->cbFontID->setCurrentIndex(idItem);
            return int(QDialog::Accepted);
        }
        auto& form = dynamic_cast<TDownLoadAsianFontForm&>(d);
        QRadioButton* radios[] = {form.rbBig5, form.rbGB, form.rbJapan, form.rbKorean};
        radios[set]->click();
        QComboBox* sizes[] = {form.cbBig5FontSize, form.cbGBFontSize, form.cbJapanFontSize, form.cbKoreanFontSize};
        EXPECT_TRUE(sizes[set]->isVisibleTo(&form));
        sizes[set]->setCurrentIndex(sizeItem);
        form.btDownloadClick();
        // The form's own result, so a refusal inside btDownloadClick shows up as a result other
        // than Accepted.
        return form.result();
    };
}

}  // namespace

// Korean set, first size, second ID item: the ID is AZ2 and the header holds the half-width offset
// 279744 (8742 × 32) and the total 281792. The coded body adds one value byte for each of the 281
// full 1000-byte blocks, one for the last partial block, and the three bytes "~X5".
TEST_F(FontBuilders, AsianFontFileAndEntry) {
    chosenFont = {"WenQuanYi Micro Hei Mono", "", 16};
    SetModalHook(AsianAnswers(3, 0, 1));
    AddAsianFont(host);
    const std::string path = dir.File("Temp/MorvinLoader_AZ2.Bin");
    const std::string written = TempDir::Read(path);
    const std::string header = "\r\r\r\n~MDELA,2\r\n~F,2,Korean,16,16,279744,281792\r";
    EXPECT_EQ(written.substr(0, header.size()), header);
    EXPECT_EQ(written.size(), header.size() + 281792 + 281 + 1 + 3);
    ASSERT_EQ(host.entries.size(), 1u);
    EXPECT_EQ(host.entries[0], (Entry{"ASIAN", "AZ2", path, "", int64_t(written.size())}));
    EXPECT_TRUE(boxes.boxes.empty());
}

// The list already holds AZ2 and a label, and the printer tree's root 3 holds a "3 ..." text, so
// the ID dialog marks item 3 as "3:Used". Item 1 then gives AZ2, a list duplicate, and item 2
// gives AZ3, a printer duplicate; each is asked about with a Yes/No box first.
TEST_F(FontBuilders, AsianFontDuplicatesAndPrinterIds) {
    chosenFont = {"WenQuanYi Micro Hei Mono", "", 16};
    host.tree[3] = {"3 ChinaGB 24x24"};
    host.AddDownloadEntry("ASIAN", "AZ2", "/old/file", "", 1);
    host.AddDownloadEntry("LBL", "label", "/label.cmd", "", 1);
    QStringList items;

    boxes.answer = false;  // No to the list duplicate: nothing changes
    SetModalHook(AsianAnswers(1, 0, 1, &items));
    AddAsianFont(host);
    EXPECT_EQ(items, QStringList({"1", "2", "3:Used", "4"}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::WarningYesNo);
    EXPECT_EQ(boxes.boxes[0].caption, "XeLoader");
    EXPECT_EQ(boxes.boxes[0].text, "Duplicate file in download list. Do you want to overwrite it ?");
    // No leaves both earlier entries as they were.
    EXPECT_EQ(host.entries.size(), 2u);

    boxes.answer = true;  // Yes to the printer duplicate, with the language's question
    host.loaderTexts = {{"Title_SelAsianFont", "Asian"}, {"Msg_ExistInPrinter", "In printer, overwrite?"}};
    SetModalHook(AsianAnswers(1, 0, 2));
    AddAsianFont(host);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    // The printer duplicate's question is the host's Msg_ExistInPrinter text.
    EXPECT_EQ(boxes.boxes[1].text, "In printer, overwrite?");
    ASSERT_EQ(host.entries.size(), 3u);
    EXPECT_EQ(host.entries[2].name, "AZ3");

    boxes.answer = true;  // Yes to the list duplicate: the old entry goes, the new one comes last
    SetModalHook(AsianAnswers(1, 0, 1));
    AddAsianFont(host);
    ASSERT_EQ(host.entries.size(), 3u);
    // The old AZ2 at index 0 is removed, leaving label, AZ3 and then the new AZ2 that points into
    // Temp.
    EXPECT_EQ(host.entries[0].name, "label");
    EXPECT_EQ(host.entries[2].name, "AZ2");
    EXPECT_EQ(host.entries[2].file, dir.File("Temp/MorvinLoader_AZ2.Bin"));

    SetModalHook(AsianAnswers(1, 0, -1));  // the ID dialog cancelled
    AddAsianFont(host);
    EXPECT_EQ(host.entries.size(), 3u);
}

// DejaVu Sans Mono covers none of the four sets, so each build shows one error box naming its set,
// nothing is added and Temp is never created.
TEST_F(FontBuilders, AsianFontWithoutTheSetsCharactersIsRefused) {
    struct Case {
        int set;
        std::string text;
    };
    const Case cases[] = {
        {0, "The character set of the font [DejaVu Sans Mono] is not the Traditional Chinese"},
        {1, "The character set of the font [DejaVu Sans Mono] is not the Simplified Chinese"},
        {2, "The character set of the font [DejaVu Sans Mono] is not the Japanese shift-jis"},
        {3, "The character set of the font [DejaVu Sans Mono] is not the Korean characters"},
    };
    chosenFont = {"DejaVu Sans Mono", "", 24};
    for (const Case& c : cases) {
        boxes.boxes.clear();
        // The wrapper lets the ID dialog's answer through, but expects the font form still open
        // after the create click and then closes it as a user would.
        SetModalHook([inner = AsianAnswers(c.set, 1, 0)](QDialog& d) {
            const int result = inner(d);
            if (dynamic_cast<TfrmSelectID*>(&d)) return result;
            EXPECT_NE(result, int(QDialog::Accepted));  // the dialog stays open; the user closes it
            return int(QDialog::Rejected);
        });
        AddAsianFont(host);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::Error);
        EXPECT_EQ(boxes.boxes[0].caption, "Error");
        EXPECT_EQ(boxes.boxes[0].text, c.text);
    }
    EXPECT_TRUE(host.entries.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("Temp")));
}

// Big5 is the opening set with its size box shown at index 1; clicking Japan moves the country box
// to index 2 and shows only Japan's size box. Pictures are saved only when MORVIN_SCREENS names a
// folder.
TEST(AsianFontDialog, ScreenShot) {
    TDownLoadAsianFontForm form;
    EXPECT_TRUE(form.cbBig5FontSize->isVisibleTo(&form));
    EXPECT_FALSE(form.cbGBFontSize->isVisibleTo(&form));
    EXPECT_EQ(form.cbBig5FontSize->currentIndex(), 1);
    form.rbJapan->click();
    EXPECT_EQ(form.cbCountry->currentIndex(), 2);
    EXPECT_TRUE(form.cbJapanFontSize->isVisibleTo(&form));
    EXPECT_FALSE(form.cbBig5FontSize->isVisibleTo(&form));
    if (const char* screens = std::getenv("MORVIN_SCREENS")) {
        form.show();
        form.grab().save(QString::fromLocal8Bit(screens) + "/fonts.png");
        TfrmDownloadTTFSelect list;
        list.show();
        list.grab().save(QString::fromLocal8Bit(screens) + "/fonts-ttf.png");
    }
}

namespace {

// A font dialog answer that takes what the real dialog holds, as a user who accepts it does;
// records the families the dialog lists.
TFontDialogHook AcceptTheDialog(QStringList* listed = nullptr) {
    // The family list is read from the model of the dialog's first direct child list view.
    return [listed](QFontDialog& dialog, TFontChoice& choice) {
        if (listed) {
            const auto views = dialog.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
            *listed = qobject_cast<QStringListModel*>(views.front()->model())->stringList();
        }
        // The choice is made from the dialog's current font, which is the builder's proposal, not
        // from a family the test names.
        choice = ChoiceOfFont(dialog.currentFont());
        return true;
    };
}

// For tests that install patched fonts: TearDown drops them from fontconfig before the base
// teardown resets the hooks.
class HostileFonts : public FontBuilders {
protected:
    void TearDown() override {
        fontfixture::Uninstall();
        FontBuilders::TearDown();
    }
    TempDir fontDir;
};

}  // namespace

// Each set's proposal is accepted as shown; ID item `set` gives AZ1 to AZ4, and each file's header
// carries that set's letter, ID number and table name at 16 pixels.
TEST_F(FontBuilders, AsianFontAcceptsTheProposalOfEverySet) {
    const char* headers[] = {"~C,1,ChinaBig5,16,16,", "~c,2,ChinaGB,16,16,", "~f,3,Japan,16,16,", "~F,4,Korean,16,16,"};
    for (int set = 0; set < 4; ++set) {
        QStringList listed;
        SetFontDialogHook(AcceptTheDialog(&listed));
        SetModalHook(AsianAnswers(set, 0, set));
        AddAsianFont(host);
        EXPECT_TRUE(boxes.boxes.empty()) << set << ": " << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
        boxes.boxes.clear();
        const std::string written = TempDir::Read(dir.File("Temp/MorvinLoader_AZ" + std::to_string(set + 1) + ".Bin"));
        EXPECT_NE(written.find(headers[set]), std::string::npos) << set;
        // The dialog lists fixed-pitch faces that cover the set, the proposal among them.
        EXPECT_TRUE(listed.contains("WenQuanYi Micro Hei Mono")) << set;
        EXPECT_FALSE(listed.contains("WenQuanYi Micro Hei")) << set;
        EXPECT_FALSE(listed.contains("DejaVu Sans Mono")) << set;
        for (const QString& family : listed) {
            // Each listed family is turned back into a face, which must be fixed pitch and cover
            // the set's language.
            const platform::FontFace face = FaceOfChoice({family.toStdString(), "", 16});
            EXPECT_TRUE(platform::IsFixedPitch(face)) << family.toStdString();
            EXPECT_TRUE(platform::FontSupportsLanguage(face, AsianCodeSetAt(set).language)) << family.toStdString();
        }
    }
    EXPECT_EQ(host.entries.size(), 4u);
}

// Clearing FixedPitchOnly on the form before the font dialog runs lets the proportional WenQuanYi
// Micro Hei into the list, while a family without the set's language stays out.
TEST_F(FontBuilders, AsianFontDialogWithoutFixedPitchOnlyListsProportionalFacesToo) {
    QStringList listed;
    SetFontDialogHook(AcceptTheDialog(&listed));
    const TModalHook answers = AsianAnswers(0, 0, 0);
    SetModalHook([&](QDialog& d) {
        if (auto* form = dynamic_cast<TDownLoadAsianFontForm*>(&d)) form->FixedPitchOnly = false;
        return answers(d);
    });
    AddAsianFont(host);
    EXPECT_TRUE(listed.contains("WenQuanYi Micro Hei")) << listed.join(", ").toStdString();
    EXPECT_TRUE(listed.contains("WenQuanYi Micro Hei Mono"));
    EXPECT_FALSE(listed.contains("DejaVu Sans"));
}

// The event pump runs during the build, and on its 10th call clicks Font again; that second click
// must open no kind dialog and add no entry, so only one entry, VA, is made.
TEST_F(FontBuilders, SoftFontBuildKeepsTheWindowLiveAndIgnoresASecondFontClick) {
    chosenFont = {"DejaVu Sans", "Book", 11};
    host.pickAnswers = {"VA", "VB"};
    int kindDialogs = 0, pumps = 0;
    SetModalHook([&](QDialog&) {
        ++kindDialogs;  // "Soft Font" is the dialog's default choice
        return int(QDialog::Accepted);
    });
    platform::SetEventPump([&] {
        if (++pumps == 10) BitBtn_FontClick(host);  // the user clicks "Font" again meanwhile
    });
    BitBtn_FontClick(host);
    platform::SetEventPump({});
    EXPECT_GE(pumps, 224);
    EXPECT_EQ(kindDialogs, 1);
    ASSERT_EQ(host.entries.size(), 1u);
    EXPECT_EQ(host.entries[0].name, "VA");
}

// Ascent 40781 plus descent 32889 gives the 73670-unit line height the message names; the refusal
// comes as platform::FontError before any download file exists.
TEST_F(HostileFonts, SoftFontFromAFontWithAbsurdMetricsIsRefusedBeforeItIsBuilt) {
    std::string bytes = fontfixture::DejaVuBytes();
    fontfixture::Rename(bytes, "DejaVu Huge");
    fontfixture::SetLineMetrics(bytes, 40781, 32889);
    fontfixture::Install(fontDir, "DejaVu Huge", bytes);
    chosenFont = {"DejaVu Huge", "", 25};
    host.pickAnswers = {"VA"};
    try {
        AddSoftFont(host);
        ADD_FAILURE() << "built: " << std::filesystem::file_size(dir.File("Temp/MorvinLoader_VA.Bin")) << " bytes";
    } catch (const platform::FontError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("The font \"DejaVu Huge\" cannot be used: its line height (73670 units)", 0), 0u)
            << e.what();
    }
    EXPECT_TRUE(host.entries.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("Temp/MorvinLoader_VA.Bin")));
}

// With cmap and post renamed, no character of the code page reaches a glyph, so the builder
// refuses rather than writing blank glyphs, and its message lists the characters it looked for.
TEST_F(HostileFonts, SoftFontFromAFaceWithoutTheCodePagesCharactersIsRefused) {
    std::string bytes = fontfixture::DejaVuBytes();
    fontfixture::Rename(bytes, "DejaVu Bare");
    // No character map, and no glyph names to make one from: no character reaches a glyph.
    fontfixture::RenameTable(bytes, "cmap", "xmap");
    fontfixture::RenameTable(bytes, "post", "xost");
    fontfixture::Install(fontDir, "DejaVu Bare", bytes);
    chosenFont = {"DejaVu Bare", "", 11};
    host.pickAnswers = {"VA"};
    try {
        AddSoftFont(host);
        ADD_FAILURE() << "a file of blank glyphs was built";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "The font \"DejaVu Bare\" has no characters for "
                     "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz of the code page CP1252; it "
                     "cannot be used as a soft font");
    }
    EXPECT_TRUE(host.entries.empty());
}

TEST_F(HostileFonts, SoftFontLargerThanTheUsbDiskFormCanAddressIsRefused) {
    // Within the proportions a face may have (a line under eight ems, characters under 16 ems),
    // but at a large size every character is a big picture.
    std::string bytes = fontfixture::DejaVuBytes();
    fontfixture::Rename(bytes, "DejaVu Wide");
    fontfixture::SetLineMetrics(bytes, 12000, 3000);
    fontfixture::SetAdvances(bytes, 15 * 2048);
    fontfixture::Install(fontDir, "DejaVu Wide", bytes);
    // At 400 pixels per em these widened characters would exceed the size limit named in the
    // message, so the build is refused and no entry is added.
    chosenFont = {"DejaVu Wide", "", 400};
    host.pickAnswers = {"VA"};
    try {
        AddSoftFont(host);
        ADD_FAILURE() << "built: " << std::filesystem::file_size(dir.File("Temp/MorvinLoader_VA.Bin")) << " bytes";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "The soft font \"DejaVu Wide\" at this size would be larger than 33553920 bytes; choose a "
                     "smaller size");
    }
    EXPECT_TRUE(host.entries.empty());
}
