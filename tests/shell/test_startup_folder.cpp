// The tools' start does not depend on the working folder: a file dialog lists its folder as soon
// as it is made (its file-system model reads every entry), so no tool makes one before the user
// opens it. Opened later, each dialog still starts where it did when it was made at start: in
// the working folder the tool was started in (once Qt remembers a folder of an earlier dialog,
// there), or in the folder its handler names.
#include "tests/support/TempDir.h"

#include <cstdlib>

// Qt keeps the folder of the last file dialog in the user's settings and starts the next
// dialog there; a settings folder of this program's own starts without one.
inline const testsupport::TempDir kSettingsFolder;
inline const bool kOwnSettings = setenv("XDG_CONFIG_HOME", kSettingsFolder.Path().c_str(), 1) == 0;

#include "pages/doctor/TXeDoctorFrame.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/update/TXeUpdateFrame.h"
#include "gui/FileDialogs.h"
#include "tests/shell/StartupTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>

#include <fstream>
#include <string>

namespace {

using startuptest::Texts;

class StartupFolder : public startuptest::ToolFolder {
protected:
    StartupFolder() : ToolFolder("MorvinTool") {}
    void SetUp() override {
        ToolFolder::SetUp();
        // A working folder of its own with some files in it, as a downloads folder.
        for (int i = 0; i < 200; ++i) std::ofstream(work_.File("file" + std::to_string(i) + ".bin")) << "x";
        before_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work_.Path().string())));
        SetFileDialogHook([this](QFileDialog& dialog, std::string&) {
            opened_.push_back(QDir::cleanPath(dialog.directory().absolutePath()).toStdString());
            return false;
        });
    }
    void TearDown() override {
        SetFileDialogHook({});
        ToolFolder::TearDown();
        QDir::setCurrent(before_);
    }

    // What of the window lists a folder: file dialogs and file-system models.
    static Texts Listing(const QWidget& window) {
        QCoreApplication::processEvents();
        Texts found;
        for (const QFileDialog* d : window.findChildren<QFileDialog*>()) found.push_back("dialog " + d->objectName().toStdString());
        for (const QFileSystemModel* m : window.findChildren<QFileSystemModel*>())
            found.push_back("model of " + m->rootPath().toStdString());
        return found;
    }

    std::string Work() const { return QDir::cleanPath(QString::fromStdString(work_.Path().string())).toStdString(); }
    std::string ProgramFolder() const { return QDir::cleanPath(QString::fromStdString(dir_.Path().string())).toStdString(); }

    testsupport::TempDir work_;
    QString before_;
    Texts opened_;   // the folder of each dialog as it was opened
};

TEST_F(StartupFolder, NoToolListsAFolderBeforeADialogOpens) {
    for (TTool tool : {TTool::Update, TTool::Config, TTool::Loader, TTool::Doctor}) {
        SCOPED_TRACE(static_cast<int>(tool));
        TMainForm& f = Start(tool);
        f.show();
        EXPECT_EQ(Listing(f), Texts{});
        form_.reset();
    }
}

TEST_F(StartupFolder, DialogsOpenedLaterStartInTheirFolders) {
    ASSERT_TRUE(kOwnSettings);
    {
        TMainForm& f = Start(TTool::Update);
        // Moved elsewhere since the start, the dialogs open in the folder the tool was started in.
        ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
        f.UpdateFrame->Btn_FWClick();
        TXeLoaderFrame::DownloadTypes = {"CMD"};
        f.Btn_CombineClick(nullptr);
        TXeLoaderFrame::DownloadTypes.clear();
        EXPECT_EQ(opened_, (Texts{Work(), Work()}));
        form_.reset();
    }
    opened_.clear();
    {
        TMainForm& f = Start(TTool::Config);
        f.mi_OpenClick();
        f.mi_SaveClick();
        // The dialogs are made as the user opens them (in the folder Qt remembers now).
        EXPECT_EQ(opened_.size(), 2u);
        EXPECT_NE(Listing(f), Texts{});
        form_.reset();
    }
    opened_.clear();
    {
        TMainForm& f = Start(TTool::Loader);
        // Download F/W starts in the program's folder, whatever folder Qt remembers.
        f.LoaderFrame->Btn_FWClick();
        EXPECT_EQ(opened_, Texts{ProgramFolder()});
        form_.reset();
    }
    opened_.clear();
    {
        TMainForm& f = Start(TTool::Doctor);
        f.DoctorFrame->Btn_SendFileClick();
        EXPECT_EQ(opened_, Texts{ProgramFolder()});
        form_.reset();
    }
}

}  // namespace
