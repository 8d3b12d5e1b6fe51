// Closing MorvinDoctor's window while a dump capture ends badly: the box that names the file
// keeping what was captured is still shown, and the window goes after it.
#include "DoctorPage.h"

#include "pages/doctor/ThreadSaveToFile.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/MainWindowOnFakePort.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <sys/stat.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using testsupport::TempDir;

struct Case {
    const char* name;
    // Closes the window while the capture runs; returns once the close is under way.
    void (*close)(TMainForm&, testsupport::FakePort&);
    Lines writes;   // what the printer got, in all
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

using testsupport::MainWindowOnFakePort;

const Case kCases[] = {
    // The close comes as "Exit debug" switches the dump off: that exchange is left at once.
    {"DuringExitDebug",
     [](TMainForm& form, testsupport::FakePort& port) {
         port.OnWrite([&form](testsupport::FakePort&, const std::string& written) {
             if (written.find("~S,DUMP0") != std::string::npos) MainWindowOnFakePort::PostClose(form);
         });
         form.DoctorFrame->Btn_DumpToFileClick();
     },
     {"\r\n~S,DUMP2\r", "~S,DUMP0\r\n\r\n"}},
    // The close comes while the capture runs and nothing else does: the printer stays in its dump.
    {"WhileCapturing", [](TMainForm& form, testsupport::FakePort&) { MainWindowOnFakePort::PostClose(form); }, {"\r\n~S,DUMP2\r"}},
};

class CloseWhileCaptureFails : public ::testing::TestWithParam<Case> {};

TEST_P(CloseWhileCaptureFails, ShowsWhereTheCaptureIsKeptThenCloses) {
    const Case& c = GetParam();
    testsupport::MainWindowOnFakePort window(TTool::Doctor);
    auto& [boxes, sysfs, clock, port, dir, form] = window;
    MakeSerialCurrent();
    const std::string target = dir.File("dump.bin");
    DialogAnswer dialog(target);
    form->DoctorFrame->Btn_DumpToFileClick();
    ASSERT_TRUE(form->DoctorFrame->IsCapturing());
    port.Reply("abc");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return form->DoctorFrame->CaptureThread->Received() == 3; }));
    // A FIFO takes the target's name: the capture's end refuses to rename over it.
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    std::vector<bool> windowUpAtBox;
    boxes.onBox = [&] { windowUpAtBox.push_back(form->isVisible()); };

    c.close(*form, port);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !form->isVisible(); }));

    std::vector<std::string> kept = TempDir::Names(dir.Path());
    std::erase(kept, "dump.bin");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(TempDir::Read(dir.File(kept[0])), "abc");
    EXPECT_EQ(boxes.Texts(TBoxKind::Error),
              Lines{"Cannot write \"" + target + "\": it is not a regular file. What was captured is kept in \"" +
                    dir.File(kept[0]) + "\"."});
    EXPECT_EQ(windowUpAtBox, std::vector<bool>{true});   // the box came before the window went
    EXPECT_EQ(port.Writes(), c.writes);
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_FALSE(InsideExchange());
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseWhileCaptureFails, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
