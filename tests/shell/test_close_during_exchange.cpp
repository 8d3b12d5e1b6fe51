// Closing the window while a page talks to a printer that keeps the exchange going (a device
// that never falls silent, a printer that holds off): the exchange ends as Stop ends one, the
// port is closed, nothing more is sent, no box follows, and the window is gone within a second
// of the close.
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "pages/config/TXeConfigFrame.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "printer/VorlaPrinter.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/FakePort.h"
#include "tests/support/MainWindowOnFakePort.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QCloseEvent>
#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using testsupport::FakePort;

// Notes when the window first gets the close request: the clock, and what the port had taken.
class CloseWatch : public QObject {
public:
    CloseWatch(const testsupport::TestClock& clock, const FakePort& port) : clock_(clock), port_(port) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && !seen) {
            seen = true;
            at = clock_.Time();
            written = port_.Written().size();
        }
        return false;
    }
    bool seen = false;
    int64_t at = 0;
    size_t written = 0;

private:
    const testsupport::TestClock& clock_;
    const FakePort& port_;
};

// A scale's reading every half second, for an hour: the line never falls silent.
void Talk(FakePort& port) {
    for (int i = 0; i < 7200; ++i) port.Reply("ST,GS,+0001.25 kg\r\n", 500);
}

struct Case {
    const char* name;
    TTool tool;
    // Queues what the printer does; `firstWrite` runs at the exchange's first write.
    std::function<void(FakePort&)> printer;
    std::function<void(FakePort&)> firstWrite;
    // Runs the exchange; returns when it has ended.
    std::function<void(TMainForm&, const testsupport::TempDir&)> run;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"console", TTool::Doctor, Talk, nullptr,
     [](TMainForm& f, const testsupport::TempDir&) {
         f.DoctorFrame->Memo_Cmd->setPlainText("~S,CHECK");
         f.DoctorFrame->Btn_SendClick();
     }},
    {"dot test", TTool::Doctor,
     [](FakePort& port) {
         for (int i = 0; i < 3600; ++i) port.Reply("Dot " + std::to_string(i) + " OK\r\n", 1000);
     },
     nullptr, [](TMainForm& f, const testsupport::TempDir&) { f.DoctorFrame->Btn_DotTestClick(); }},
    {"download", TTool::Loader, nullptr,
     // The printer holds off after the first block, as a serial printer does by flow control.
     [](FakePort& port) { port.SetStalled(true); },
     [](TMainForm& f, const testsupport::TempDir& dir) {
         const std::string path = dir.Write("big.prn", std::string(256 * 1024, 'x'));
         f.LoaderFrame->AddDownloadEntry("ANY", "big", path, "", 256 * 1024);
         f.LoaderFrame->Btn_DownloadClick();
     }},
    {"loader firmware", TTool::Loader, nullptr, [](FakePort& port) { port.SetStalled(true); },
     [](TMainForm& f, const testsupport::TempDir& dir) {
         const std::string path = dir.Write("fw.bin", std::string(256 * 1024, 'f'));
         SetFileDialogHook([&](QFileDialog&, std::string& chosen) {
             chosen = path;
             return true;
         });
         f.LoaderFrame->Btn_FWClick();
         SetFileDialogHook(nullptr);
     }},
    {"directory", TTool::Loader, Talk, nullptr,
     [](TMainForm& f, const testsupport::TempDir&) { f.LoaderFrame->Btn_RefreshClick(); }},
    {"Get", TTool::Config, Talk, nullptr,
     [](TMainForm& f, const testsupport::TempDir&) { f.ConfigFrame->Btn_Get_ConfigClick(); }},
    // The close comes while Set asks for the emulation: the settings do not go out.
    {"Set", TTool::Config, Talk, nullptr,
     [](TMainForm& f, const testsupport::TempDir&) { f.ConfigFrame->Btn_Set_ConfigClick(); }},
};

class CloseDuringExchange : public ::testing::TestWithParam<Case> {};

TEST_P(CloseDuringExchange, EndsTheExchangeAndTheWindowWithinASecond) {
    const Case& c = GetParam();
    testsupport::MainWindowOnFakePort window(c.tool);
    window.CurrentPrinterOnLpt1();
    auto& [boxes, sysfs, clock, port, dir, form] = window;
    if (c.printer) c.printer(port);

    CloseWatch watch(clock, port);
    form->installEventFilter(&watch);
    bool posted = false;
    port.OnWrite([&](FakePort& p, const std::string&) {
        if (posted) return;
        posted = true;
        if (c.firstWrite) c.firstWrite(p);
        // The user closes the window: the request comes as an event while the exchange runs.
        testsupport::MainWindowOnFakePort::PostClose(*form);
    });

    c.run(*form, dir);
    const int64_t ended = clock.NowMs();

    ASSERT_TRUE(watch.seen);
    EXPECT_LE(ended - watch.at, 1000);
    EXPECT_EQ(port.Written().size(), watch.written);   // nothing sent after the close
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !form->isVisible(); }));
    EXPECT_FALSE(InsideExchange());
    form->removeEventFilter(&watch);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, CloseDuringExchange, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

}  // namespace
