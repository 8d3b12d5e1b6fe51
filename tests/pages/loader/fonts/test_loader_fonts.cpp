// The font builders on the real loader page: the "Font" button, the page's ID picker seeing
// the printer's fonts after the refresh, and the entry in the page's download list.
#include "pages/loader/fonts/FontUi.h"
#include "pages/loader/fonts/LoaderFontHost.h"
#include "pages/loader/fonts/TSelectFontTypeForm.h"
#include "pages/loader/TfrmInputTTFontName.h"
#include "tests/pages/loader/LoaderPageFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

class LoaderFonts : public LoaderPage {
protected:
    void SetUp() override {
        // The frame's Font button is routed to LoaderFontButton before the page is built, so the
        // click reaches the font builders.
        TXeLoaderFrame::SetFontButtonHandler(fonts::LoaderFontButton);
        LoaderPage::SetUp();
    }
    void TearDown() override {
        // Clearing the modal hook keeps a later test's dialogs from being answered by this test's
        // lambda. The button handler is set again after the base teardown.
        fonts::SetModalHook({});
        LoaderPage::TearDown();
        TXeLoaderFrame::SetFontButtonHandler(fonts::LoaderFontButton);
    }
};

TEST_F(LoaderFonts, FontButtonAddsATrueTypeFileUnderAFreeId) {
    EXPECT_TRUE(frame->BitBtn_Font->isEnabled());
    // These set the page texts the font-kind dialog is expected to show as its title and radio
    // label.
    frame->LoaderTexts[LanguagePosition("XeLoader", "RBtn_TTF") - 117] = "TrueType";
    frame->LoaderTexts[LanguagePosition("XeLoader", "Title_SelFontType") - 117] = "Font kind";
    // The printer's directory lists one TrueType font under ID "A", so the picker should mark TA
    // as used and preselect TB, the first free ID.
    port.ReplyTo("~MDIR", {"\r\nA  TTF  5 KB\r\n1 KB free\r\n"});
    fonts::SetModalHook([](QDialog& d) {
        auto& form = dynamic_cast<TSelectFontTypeForm&>(d);
        EXPECT_EQ(form.windowTitle(), "Font kind");
        EXPECT_EQ(form.RBtn_TTF->text(), "TrueType");
        // The font-kind dialog is answered with the TrueType-file option; the ID picker and the
        // file chooser are answered through the fixture queues below.
        form.RBtn_TTFFile->setChecked(true);
        return int(QDialog::Accepted);
    });
    std::vector<std::string> ids;
    dialogAnswers.push_back([&](QDialog& d) {
        auto& picker = dynamic_cast<TfrmInputTTFontName&>(d);
        for (int i = 0; i < 3; ++i) ids.push_back(picker.Cbo_FontNameList->itemText(i).toStdString());
        ids.push_back(picker.Cbo_FontNameList->currentText().toStdString());
        return int(QDialog::Accepted);
    });
    chosenFiles.push_back(MakeFile("Sample.ttf", "ttf bytes"));

    frame->BitBtn_Font->click();

    EXPECT_EQ(ids, (std::vector<std::string>{"TA:Used", "TB", "TC", "TB"}));
    const std::string path = dir.File("Temp") + "/MorvinLoader_TB.Bin";
    ASSERT_EQ(TXeLoaderFrame::DownloadTypes, std::vector<std::string>{"TTF"});
    EXPECT_EQ(TXeLoaderFrame::DownloadNames[0], "TB");
    EXPECT_EQ(TXeLoaderFrame::DownloadFiles[0], path);
    const std::string written = testsupport::TempDir::Read(path);
    // The download file deletes any font under B and then sends the TrueType data: "BSample" is
    // the ID letter with the file stem, and 9 is the length of "ttf bytes".
    EXPECT_EQ(written, "\r\n~MDELC,B\r\n~H,TTF,BSample,9\rttf bytes");
    // The listed size is that of the written download file, headers included, not of the chosen
    // font file.
    EXPECT_EQ(TXeLoaderFrame::DownloadSizes[0], int32_t(written.size()));
    EXPECT_EQ(Cell(1, 1), "TTF");
    EXPECT_EQ(Cell(1, 2), "TB");
}

TEST_F(LoaderFonts, CancelledKindChangesNothing) {
    fonts::SetModalHook([](QDialog&) { return int(QDialog::Rejected); });
    frame->BitBtn_Font->click();
    EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
    // Rejecting the kind dialog must leave no download entry and no port traffic, so the directory
    // refresh happens only after a kind is chosen.
    EXPECT_TRUE(port.Writes().empty());  // not even the refresh
}

TEST_F(LoaderFonts, SizesPastTwoGibAreShownInFull) {
    // A font file past 2 GiB (a large TrueType collection) once showed a negative size.
    frame->AddDownloadEntry("TTF", "TA", "/fonts/big.ttc", "", 3'000'000'000LL);
    frame->FillDownloadGrid();
    // 3,000,000,000 is above the int32 maximum of 2,147,483,647. The size must be kept whole and
    // shown in full decimal in the grid.
    EXPECT_EQ(TXeLoaderFrame::DownloadSizes[0], 3'000'000'000LL);
    EXPECT_EQ(Cell(1, 4), "3000000000");
}
