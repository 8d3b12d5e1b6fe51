#pragma once
// A loader page whose printer is the scripted fake port (serial port COM3) on the fake clock,
// with the application's boxes, file dialogs and the page's own dialogs answered by the test,
// and the program placed in a temporary folder (its "Temp" work folder goes there).
#include "gui/FileDialogs.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "platform/FileSave.h"
#include "platform/ProgramFile.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/FakePort.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline QApplication& LoaderTestApp() { return testsupport::TestApplication("loader_page_tests"); }

class LoaderPage : public ::testing::Test {
protected:
    void SetUp() override {
        LoaderTestApp();
        LastConnectionRecord record;
        record.Kind = 2;
        record.Name = "COM3";
        SetLastConnection(record);
        platform::SetProgramFilePath(dir.File("MorvinLoader"));
        SetFileDialogHook([this](QFileDialog&, std::string& path) {
            if (chosenFiles.empty()) return false;
            path = chosenFiles.front();
            chosenFiles.pop_front();
            return !path.empty();
        });
        TXeLoaderFrame::SetDialogHook([this](QDialog& dialog) {
            shownDialogs.push_back(dialog.windowTitle().toStdString());
            if (dialogAnswers.empty()) return int(QDialog::Accepted);
            auto answer = dialogAnswers.front();
            dialogAnswers.pop_front();
            return answer(dialog);
        });
        frame = std::make_unique<TXeLoaderFrame>();
        frame->ClearDownloadList();
    }

    void TearDown() override {
        frame.reset();
        TXeLoaderFrame::SetDialogHook(nullptr);
        SetFileDialogHook(nullptr);
        platform::SetProgramFilePath("");
        SetLastConnection(LastConnectionRecord{});
    }

    // A file in the test folder.
    std::string MakeFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        EXPECT_TRUE(platform::SaveFileReplacing(path, bytes, platform::FileAccess::KeepOrDefault));
        return path;
    }

    // Rows as the list counts them: row 0 is the grid's header, data row r is table row r - 1.
    std::string Cell(int row, int column) const {
        QTableWidgetItem* item = row == 0 ? frame->Grid_Download->horizontalHeaderItem(column)
                                          : frame->Grid_Download->item(row - 1, column);
        return item ? item->text().toStdString() : std::string();
    }
    int GridRows() const { return frame->Grid_Download->rowCount() + 1; }
    // Selecting row 0 selects nothing: the header cannot be selected.
    void SelectGridRow(int row) const {
        frame->Grid_Download->clearSelection();
        if (row > 0) frame->Grid_Download->selectRow(row - 1);
    }

    // Texts of the children of one tree root.
    std::vector<std::string> Children(int root) const {
        std::vector<std::string> texts;
        QTreeWidgetItem* node = frame->TreeRoot(root);
        for (int i = 0; i < node->childCount(); ++i) texts.push_back(node->child(i)->text(0).toStdString());
        return texts;
    }

    testsupport::TempDir dir;
    testsupport::TestClock clock;
    testsupport::FakePort port;
    std::unique_ptr<TXeLoaderFrame> frame;
    testsupport::BoxRecorder boxes;               // boxes.answers: answers to questions, Yes when empty
    std::deque<std::string> chosenFiles;          // answers to file dialogs; "" cancels
    std::deque<std::function<int(QDialog&)>> dialogAnswers;   // the page's dialogs; OK when empty
    std::vector<std::string> shownDialogs;        // their captions
};
