// The download list: the choosers and what they add, the database size warning and the CSV
// delimiter dialog, removing and clearing entries with the grid afterwards, and the font ID
// picker with its duplicate questions.
#include "LoaderPageFixture.h"

#include "pages/loader/TSelectDelimiterForm.h"
#include "pages/loader/TfrmInputTTFontName.h"
#include "pages/loader/fonts/FontUi.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>

namespace {

using Texts = std::vector<std::string>;

// One row of the download list, gathered from the five parallel static vectors. The defaulted ==
// lets whole lists be compared in one EXPECT_EQ.
struct Entry {
    std::string type, name, file, extra;
    int64_t size;
    bool operator==(const Entry&) const = default;
};

// Reads index i across all five vectors and takes the number of rows from DownloadTypes.
std::vector<Entry> List() {
    std::vector<Entry> list;
    for (size_t i = 0; i < TXeLoaderFrame::DownloadTypes.size(); ++i)
        list.push_back({TXeLoaderFrame::DownloadTypes[i], TXeLoaderFrame::DownloadNames[i],
                        TXeLoaderFrame::DownloadFiles[i], TXeLoaderFrame::DownloadExtras[i],
                        TXeLoaderFrame::DownloadSizes[i]});
    return list;
}

// Lets gtest print a failing Entry, with its fields joined by "|".
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << e.type << "|" << e.name << "|" << e.file << "|" << e.extra << "|" << e.size;
}

class LoaderList : public LoaderPage {
protected:
    // Only header columns 1 to 4 are checked. Column 0 holds the row number.
    void ExpectEmptyGrid() {
        // The header alone: no empty row that could be selected.
        EXPECT_EQ(GridRows(), 1);
        EXPECT_EQ(frame->Grid_Download->columnCount(), 5);
        EXPECT_EQ((Texts{Cell(0, 1), Cell(0, 2), Cell(0, 3), Cell(0, 4)}),
                  (Texts{"Type", "Object Name", "Original File", "Size"}));
        // If selectAll selects nothing, the grid has no data row, not even an empty one.
        frame->Grid_Download->selectAll();
        EXPECT_TRUE(frame->Grid_Download->selectedItems().isEmpty());
    }
};

// The object name is the file name without its last extension: "Logo.old.bin" gives "Logo.old",
// and "note", which has no extension, stays "note". The size is the file's length: "12345" gives
// 5.
TEST_F(LoaderList, EachChooserAddsItsTypeNameFileAndSize) {
    struct Case {
        void (TXeLoaderFrame::*click)();
        const char* file;
        const char* type;
        const char* name;
    };
    const Case cases[] = {
        {&TXeLoaderFrame::BitBtn_ImgClick, "Logo.BMP", "IMG", "Logo"},
        {&TXeLoaderFrame::BitBtn_CmdClick, "label.cmd", "LBL", "label"},
        {&TXeLoaderFrame::BitBtn_AnyClick, "Logo.old.bin", "ANY", "Logo.old"},
        {&TXeLoaderFrame::BitBtn_TxtClick, "note", "TXT", "note"},
    };
    std::vector<Entry> expected;
    for (const Case& c : cases) {
        const std::string path = MakeFile(c.file, "12345");
        chosenFiles.push_back(path);
        (frame.get()->*c.click)();
        expected.push_back({c.type, c.name, path, "", 5});
    }
    EXPECT_EQ(List(), expected);
    // Five rows are the header plus four entries. Column 0 numbers the entries from 1, so row 4
    // shows "4".
    EXPECT_EQ(GridRows(), 5);
    EXPECT_EQ((Texts{Cell(1, 0), Cell(1, 1), Cell(1, 2), Cell(1, 3), Cell(1, 4)}),
              (Texts{"1", "IMG", "Logo", expected[0].file, "5"}));
    EXPECT_EQ(Cell(4, 0), "4");

    // The same file again makes a second, equal entry; a cancelled chooser adds nothing.
    chosenFiles = {expected[0].file, ""};
    frame->BitBtn_ImgClick();
    frame->BitBtn_ImgClick();
    ASSERT_EQ(List().size(), 5u);
    EXPECT_EQ(List()[4], expected[0]);
}

TEST_F(LoaderList, AFileThatCannotBeReadAddsNothing) {
    chosenFiles.push_back(dir.File("missing.cmd"));
    // A chooser given a missing file throws, and the list stays empty.
    EXPECT_THROW(frame->BitBtn_CmdClick(), std::runtime_error);
    EXPECT_TRUE(List().empty());
}

TEST_F(LoaderList, AFileNameWithALineBreakIsRefusedAsObjectName) {
    // The commands are sent line by line, so a CR LF in an object name would end its command
    // early. The chooser refuses such a name with one message.
    chosenFiles.push_back(MakeFile("evil\r\n~MDEL*.cmd", "x"));
    frame->BitBtn_CmdClick();
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(LoaderList, DatabasesAskForTheDelimiterOfCsvFilesOnly) {
    struct Case {
        const char* file;
        int item;   // delimiter item chosen; -1: the dialog must not show
        Entry entry;
    };
    // The delimiter items map 0 to ",", 1 to ";", 2 to " " and 3 to a tab. The extension is
    // matched whatever its case ("CSV", "Csv"). A .dbf file shows no dialog and gets an empty
    // extra.
    const Case cases[] = {
        {"data.CSV", 0, {"CSV", "data", "", ",", 3}},
        {"semi.csv", 1, {"CSV", "semi", "", ";", 3}},
        {"space.Csv", 2, {"CSV", "space", "", " ", 3}},
        {"tab.csv", 3, {"CSV", "tab", "", "\t", 3}},
        {"data.dbf", -1, {"DBF", "data", "", "", 3}},
    };
    for (const Case& c : cases) {
        frame->ClearDownloadList();
        shownDialogs.clear();
        const std::string path = MakeFile(c.file, "abc");
        chosenFiles.push_back(path);
        // Capturing c by reference is fine here because the dialog runs during BitBtn_DBFClick in
        // this same iteration. The answer also checks that item 0 is preselected.
        dialogAnswers.push_back([&c](QDialog& dialog) {
            auto& form = dynamic_cast<TSelectDelimiterForm&>(dialog);
            EXPECT_EQ(form.Cbo_Delimiter->currentIndex(), 0);
            form.Cbo_Delimiter->setCurrentIndex(c.item);
            return int(QDialog::Accepted);
        });
        frame->BitBtn_DBFClick();
        // The .dbf case never uses its answer, so it is dropped here and cannot answer a dialog in
        // the next iteration.
        dialogAnswers.clear();
        Entry expected = c.entry;
        expected.file = path;
        EXPECT_EQ(List(), std::vector<Entry>{expected}) << c.file;
        EXPECT_EQ(shownDialogs, c.item < 0 ? Texts{} : Texts{"Please Select CSV Delimiter"}) << c.file;
    }
    // Cancelling the delimiter dialog adds nothing.
    frame->ClearDownloadList();
    chosenFiles.push_back(MakeFile("x.csv", "a"));
    dialogAnswers.push_back([](QDialog&) { return int(QDialog::Rejected); });
    frame->BitBtn_DBFClick();
    EXPECT_TRUE(List().empty());
}

TEST_F(LoaderList, DatabasesAboveOneMillionBytesAreAddedOnlyAfterTheWarning) {
    // The limit is strictly above 1,000,000 bytes. The file of exactly that size is added without
    // the warning.
    const std::string exact = MakeFile("exact.dbf", std::string(1000000, 'x'));
    const std::string larger = MakeFile("larger.dbf", std::string(1000001, 'x'));
    chosenFiles = {exact};
    frame->BitBtn_DBFClick();
    EXPECT_TRUE(shownDialogs.empty());

    std::string warningText;
    bool listHidden = false;
    // The larger file is chosen twice. The rejected warning adds nothing, and the accepted one
    // adds the file, so the list ends with two entries.
    for (int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        chosenFiles = {larger};
        // The warning reuses the font-name form with its list hidden. The answer records the label
        // text and whether the list is hidden.
        dialogAnswers.push_back([&, answer](QDialog& dialog) {
            auto& form = dynamic_cast<TfrmInputTTFontName&>(dialog);
            warningText = form.lbLabel->text().toStdString();
            listHidden = form.Cbo_FontNameList->isHidden();
            return answer;
        });
        frame->BitBtn_DBFClick();
    }
    EXPECT_EQ(shownDialogs, (Texts{"Warning", "Warning"}));
    EXPECT_EQ(warningText, "The File Size > 1M bytes!!");
    EXPECT_TRUE(listHidden);
    ASSERT_EQ(List().size(), 2u);
    EXPECT_EQ(List()[0].size, 1000000);
    EXPECT_EQ(List()[1].size, 1000001);
}

TEST_F(LoaderList, DeleteRemovesTheSelectedRowOnly) {
    for (const char* name : {"a.cmd", "b.cmd"}) chosenFiles.push_back(MakeFile(name, "1"));
    frame->BitBtn_CmdClick();
    frame->BitBtn_CmdClick();

    // Nothing selected, or the header row: nothing changes.
    frame->Grid_Download->clearSelection();
    frame->Btn_DelObject->click();
    // Row 0 is the header, so selecting it deletes nothing.
    SelectGridRow(0);
    frame->Btn_DelObject->click();
    EXPECT_EQ(List().size(), 2u);

    SelectGridRow(1);
    frame->Btn_DelObject->click();
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(List()[0].name, "b");
    EXPECT_EQ(Cell(1, 2), "b");
    // The grid is rebuilt with the header plus one row, and "b" moves up to row 1.
    EXPECT_EQ(GridRows(), 2);

    SelectGridRow(1);
    frame->Btn_DelObject->click();
    EXPECT_TRUE(List().empty());
    ExpectEmptyGrid();

    // With an empty list the button does nothing.
    SelectGridRow(1);
    frame->Btn_DelObject->click();
    ExpectEmptyGrid();
}

TEST_F(LoaderList, ClearAllEmptiesListAndGrid) {
    chosenFiles.push_back(MakeFile("a.cmd", "1"));
    frame->BitBtn_CmdClick();
    frame->Btn_ClearAll->click();
    EXPECT_TRUE(List().empty());
    ExpectEmptyGrid();
}

class FontIdPicker : public LoaderPage {
protected:
    // Puts children under a tree root as a refresh would.
    void TreeChildren(int root, const Texts& texts) {
        for (const std::string& text : texts)
            frame->TreeRoot(root)->addChild(new QTreeWidgetItem({QString::fromStdString(text)}));
    }
    // Answers the dialog with the item `pick` (-1 keeps the preselection), recording the items.
    void Answer(int pick, int result = QDialog::Accepted) {
        // The answer records the items and the preselected index each time the dialog opens. The
        // fields stay readable after PickFontId returns.
        dialogAnswers.push_back([this, pick, result](QDialog& dialog) {
            auto& form = dynamic_cast<TfrmInputTTFontName&>(dialog);
            items.clear();
            for (int i = 0; i < form.Cbo_FontNameList->count(); ++i)
                items.push_back(form.Cbo_FontNameList->itemText(i).toStdString());
            preselected = form.Cbo_FontNameList->currentIndex();
            if (pick >= 0) form.Cbo_FontNameList->setCurrentIndex(pick);
            return result;
        });
    }
    Texts items;
    int preselected = -1;
};

// Each item is the prefix plus one letter from A to Z, with ":Used" on letters already under the
// given root. BIG sits under root 4, so it does not mark B for root 2, and B is returned as "VB".
TEST_F(FontIdPicker, ListsTheLettersMarksThoseInUseAndPreselectsTheFirstFree) {
    TreeChildren(2, {"AFONT   (3 KB)", "CFONT   (4 KB)"});
    TreeChildren(4, {"BIG   (1 KB)"});
    Answer(-1);
    EXPECT_EQ(frame->PickFontId("V", 2), "VB");
    ASSERT_EQ(items.size(), 26u);
    EXPECT_EQ((Texts{items[0], items[1], items[2], items[3], items[25]}),
              (Texts{"VA:Used", "VB", "VC:Used", "VD", "VZ"}));
    EXPECT_EQ(preselected, 1);
    EXPECT_TRUE(boxes.boxes.empty());

    // Every letter in use: the first item is preselected.
    Texts all;
    for (char c = 'A'; c <= 'Z'; ++c) all.push_back(std::string(1, c) + "X   (1 KB)");
    TreeChildren(5, all);
    // When all 26 letters are used, item 0 is preselected. Rejecting the dialog gives "".
    Answer(-1, QDialog::Rejected);
    EXPECT_EQ(frame->PickFontId("T", 5), "");
    EXPECT_EQ(preselected, 0);
}

TEST_F(FontIdPicker, ADuplicateInTheListIsReplacedOnlyAfterYes) {
    frame->AddDownloadEntry("ANY", "x", "/x", "", 1);
    frame->AddDownloadEntry("TTF", "TB", "/old", "", 2);
    frame->AddDownloadEntry("CSV", "d", "/d", ";", 3);
    frame->AddDownloadEntry("CSV", "e", "/e", "\t", 4);

    boxes.answers = {false};
    // Item 1 with prefix "T" is "TB", which matches the TTF entry in the list. Root 4 has no
    // children here, so only the list duplicate matters.
    Answer(1);
    // Answering No returns "" and leaves all four entries in place.
    EXPECT_EQ(frame->PickFontId("T", 4), "");
    EXPECT_EQ(List().size(), 4u);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::WarningYesNo);
    EXPECT_EQ(boxes.boxes[0].caption, "XeLoader");
    EXPECT_EQ(boxes.boxes[0].text, "Duplicate file in download list. Do you want to overwrite it ?");

    Answer(1);
    // After the overwrite, the old TTF entry is removed and the other entries keep their order.
    EXPECT_EQ(frame->PickFontId("T", 4), "TB");
    EXPECT_EQ(List(), (std::vector<Entry>{{"ANY", "x", "/x", "", 1}, {"CSV", "d", "/d", ";", 3},
                                          {"CSV", "e", "/e", "\t", 4}}));
}

TEST_F(FontIdPicker, ALetterInThePrinterAsksItsOwnQuestionWithTheLanguageText) {
    TreeChildren(2, {"AFONT   (3 KB)"});
    // The in-printer question takes its text from item 28 of "LoaderTexts".
    frame->SetLanguageText("LoaderTexts", 28, "Schon im Drucker. \xDC" "berschreiben?");
    // The first answer, No, makes the pick return "". The second, Yes, gives "VA".
    boxes.answers = {false, true};
    Answer(0);
    EXPECT_EQ(frame->PickFontId("V", 2), "");
    Answer(0);
    EXPECT_EQ(frame->PickFontId("V", 2), "VA");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "Schon im Drucker. \xDC" "berschreiben?");
    // A font entry of another type with the same name is no duplicate in the list.
    frame->AddDownloadEntry("TTF", "VA", "/t", "", 1);
    boxes.answers = {true};
    Answer(0);
    // Only the in-printer question is asked, and Yes returns "VA". The TTF entry stays as the one
    // entry in the list.
    EXPECT_EQ(frame->PickFontId("V", 2), "VA");
    EXPECT_EQ(List().size(), 1u);
}

TEST_F(FontIdPicker, TheFontButtonRunsTheFontBuildersWithThisPagesPicker) {
    Texts fontDialogs;
    // This hook answers the font builders' own dialog by choosing the soft font. The port's reply
    // to "~MDIR" fills the tree before the picker lists the letters.
    fonts::SetModalHook([&fontDialogs](QDialog& dialog) {
        fontDialogs.push_back(dialog.windowTitle().toStdString());
        if (auto* soft = dialog.findChild<QRadioButton*>("RBtn_SoftFont")) soft->setChecked(true);
        return int(QDialog::Accepted);
    });
    Answer(-1, QDialog::Rejected);
    port.ReplyTo("~MDIR", {"\r\nAFONT  FNT  3 KB\r\n"});
    ASSERT_TRUE(frame->BitBtn_Font->isEnabled());
    frame->BitBtn_Font->click();
    // The hook is removed so later tests open the font dialogs normally.
    fonts::SetModalHook(nullptr);

    EXPECT_EQ(fontDialogs, Texts{"Select Download Font Type"});
    EXPECT_EQ(shownDialogs, Texts{"Select Font Name"});
    // The tree was read before the picker listed the letters in use.
    ASSERT_EQ(items.size(), 26u);
    EXPECT_EQ(items[0], "VA:Used");
    // The picker was rejected, so the font button adds nothing to the list.
    EXPECT_TRUE(List().empty());
}

}  // namespace
