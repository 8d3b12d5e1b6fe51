// Closing MorvinDoctor's window while a dump capture ends badly: the box that names the file
// keeping what was captured is still shown, and the window goes after it.
#include "DoctorPage.h"

#include "pages/doctor/ThreadSaveToFile.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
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

// The user closes the window: the request comes as an event, as a click on the close button does.
void PostClose(TMainForm& form) {
    TMainForm* window = &form;
    QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
}

const Case kCases[] = {
    // The close comes as "Exit debug" switches the dump off: that exchange is left at once.
    {"DuringExitDebug",
     [](TMainForm& form, testsupport::FakePort& port) {
         port.OnWrite([&form](testsupport::FakePort&, const std::string& written) {
             if (written.find("~S,DUMP0") != std::string::npos) PostClose(form);
         });
         form.DoctorFrame->Btn_DumpToFileClick();
     },
     {"\r\n~S,DUMP2\r", "~S,DUMP0\r\n\r\n"}},
    // The close comes while the capture runs and nothing else does: the printer stays in its dump.
    {"WhileCapturing", [](TMainForm& form, testsupport::FakePort&) { PostClose(form); }, {"\r\n~S,DUMP2\r"}},
};

class CloseWhileCaptureFails : public ::testing::TestWithParam<Case> {};

TEST_P(CloseWhileCaptureFails, ShowsWhereTheCaptureIsKeptThenCloses) {
    const Case& c = GetParam();
    testsupport::BoxRecorder boxes;
    testsupport::SysfsFixture sysfs;   // no USB printer: nothing connects at start
    testsupport::TestClock clock;
    testsupport::FakePort port;
    TempDir dir;
    auto form = std::make_unique<TMainForm>(TTool::Doctor);
    form->show();
    boxes.boxes.clear();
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
