// MorvinUpdate's "Combine": the loader page's download list into an object-download command
// file, whose name lands in the update page.
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/update/TXeUpdateFrame.h"
#include "platform/ProgramFile.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using testsupport::TempDir;

class Combine : public ::testing::Test {
protected:
    void SetUp() override {
        // The program file path is set before the form is built and reset only after the form is
        // freed in TearDown.
        platform::SetProgramFilePath(dir.File("MorvinUpdate"));
        form = std::make_unique<TMainForm>(TTool::Update);
        loader = form->LoaderFrame;
        update = form->UpdateFrame;
        // The hook counts each dialog, keeps the filters and preselected file that Combine gave
        // it, and answers with `answer`. An empty answer returns false, which the cancel test
        // uses.
        SetFileDialogHook([this](QFileDialog& dialog, std::string& path) {
            ++dialogs;
            presetFilters = dialog.nameFilters();
            presetFiles = dialog.selectedFiles();
            path = answer;
            return !answer.empty();
        });
        // A name already in the field, so each test can tell whether Combine replaced it.
        update->Ed_ObjDownload->setText("earlier.cmd");
    }
    void TearDown() override {
        SetFileDialogHook({});
        // DownloadTypes is static and outlives the form, so it is emptied for the next test.
        loader->ClearDownloadList();
        form.reset();
        platform::SetProgramFilePath("");
    }

    void AddLabel() {
        // One label entry whose size, 11, is the length of the bytes written for it.
        loader->AddDownloadEntry("LBL", "SHIP", dir.Write("ship.lbl", "label bytes"), "", 11);
    }
    // The page that is in front in the window's client area.
    QWidget* FrontPage() const {
        // raise() moves a widget to the end of its parent's children, so the last of the two pages
        // in that list is the one in front.
        const QObjectList& pages = loader->parentWidget()->children();
        for (auto it = pages.rbegin(); it != pages.rend(); ++it)
            if (*it == loader || *it == update) return static_cast<QWidget*>(*it);
        return nullptr;
    }

    testsupport::SysfsFixture sysfs;   // no USB printers for the update page's search
    TempDir dir;
    testsupport::BoxRecorder boxes;
    std::unique_ptr<TMainForm> form;
    TXeLoaderFrame* loader = nullptr;
    TXeUpdateFrame* update = nullptr;
    std::string answer;
    int dialogs = 0;
    QStringList presetFilters;
    QStringList presetFiles;
};

TEST_F(Combine, EmptyListOpensNoDialog) {
    form->Btn_CombineClick(loader->Btn_Combine);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(FromQ(update->Ed_ObjDownload->text()), "earlier.cmd");
}

// The dialog's name gets ".cmd" appended even when it already ends in ".cmd". A file that already
// has the chosen name is left as it was.
TEST_F(Combine, ChosenNameAlwaysGetsCmdAppended) {
    const struct { const char* chosen; const char* written; } cases[] = {
        {"ObjectDownload", "ObjectDownload.cmd"},
        {"a.cmd", "a.cmd.cmd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // This is rewritten each round, so the check below always sees a file that existed before
        // the click.
        dir.Write("a.cmd", "older file");
        AddLabel();
        update->raise();
        answer = dir.File(c.chosen);
        loader->Btn_Combine->click();
        ASSERT_EQ(dialogs, 1);
        // This is reset so that each case expects exactly one dialog.
        dialogs = 0;
        EXPECT_EQ(presetFilters, QStringList{"Cmd (*.cmd)"});
        ASSERT_EQ(presetFiles.size(), 1);
        EXPECT_EQ(std::filesystem::path(presetFiles[0].toStdString()).filename(), "ObjectDownload");

        const std::string written = dir.File(c.written);
        EXPECT_EQ(TempDir::Read(written), "\r\n~MDELF,SHIP\r\n^FSHIP\r\nlabel bytes");
        EXPECT_EQ(TempDir::Read(dir.File("a.cmd")), "older file");
        EXPECT_EQ(FromQ(update->Ed_ObjDownload->text()), written);
        // A successful Combine empties the list, so AddLabel in the next round starts from a
        // single entry again.
        EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
        EXPECT_EQ(FrontPage(), update);
    }
}

// An empty answer makes the hook report a cancelled dialog.
TEST_F(Combine, CancelKeepsTheListAndTheName) {
    AddLabel();
    loader->raise();
    answer.clear();
    form->Btn_CombineClick(loader->Btn_Combine);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(TXeLoaderFrame::DownloadTypes.size(), 1u);
    EXPECT_EQ(FromQ(update->Ed_ObjDownload->text()), "earlier.cmd");
    EXPECT_EQ(FrontPage(), loader);
    EXPECT_FALSE(std::filesystem::exists(dir.File("ObjectDownload.cmd")));
}

}  // namespace
