#pragma once
// Shared by the start-up tests: the tool's main window in a program folder of its own (for its
// own .ini and language files), a fixture sysfs tree without USB printers unless a test adds
// them, and the status bar read back.
#include "platform/ProgramFile.h"
#include "gui/StatusPanels.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace startuptest {

using Texts = std::vector<std::string>;

inline Texts Panels(const TMainForm& form) {
    Texts texts;
    for (int i = 0; i < form.MyStatusBar->PanelCount(); ++i) texts.push_back(form.MyStatusBar->PanelText(i));
    return texts;
}

class ToolFolder : public ::testing::Test {
protected:
    // programName: the program file whose folder and name the tool uses.
    explicit ToolFolder(const char* programName) : programName_(programName) {}
    void SetUp() override { platform::SetProgramFilePath(dir_.File(programName_)); }
    void TearDown() override {
        form_.reset();
        platform::SetProgramFilePath("");
    }
    TMainForm& Start(TTool tool) {
        form_ = std::make_unique<TMainForm>(tool);
        return *form_;
    }

    testsupport::BoxRecorder boxes_;
    testsupport::SysfsFixture fixture_;
    testsupport::TempDir dir_;
    std::unique_ptr<TMainForm> form_;

private:
    std::string programName_;
};

}  // namespace startuptest
