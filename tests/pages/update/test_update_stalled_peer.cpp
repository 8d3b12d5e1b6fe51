// A network printer that accepts the connection and then stops taking data, in the middle of
// a firmware update: the send stalls, and page Stop or the row's Stop still ends the run, the
// page comes back and its controls work again.
#include "PageTestParts.h"
#include "tests/support/TestClock.h"

#include "pages/update/TXeUpdateFrame.h"
#include "platform/Asker.h"
#include "gui/Application.h"
#include "gui/ExchangeGuard.h"
#include "gui/GuiText.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <poll.h>

namespace {

QApplication& App() { return testsupport::TestApplication("update_stalled_peer_tests"); }

// Whether a send has found no room: the worker is then waiting on a printer that stopped
// reading.
bool SendStalled(const testsupport::TestClock& clock) {
    for (const auto& w : clock.Waits())
        if (w.kind == testsupport::TestClock::Wait::Kind::Poll && (w.events & POLLOUT) && !(w.revents & POLLOUT))
            return true;
    return false;
}

// Answers the stalled-write question with "Continue": only Stop can end such a send.
class KeepWaiting : public platform::Asker {
public:
    KeepWaiting() { platform::SetAsker(this); }
    ~KeepWaiting() override { platform::SetAsker(nullptr); }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

class UpdateStalledPeer : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        clock.Connect(sim);
        sim.SetTcpReceiveBuffer(4096);
        port = sim.StartTcp();
        ASSERT_NE(port, 0);
        sim.HoldInput(true);
        frame = std::make_unique<TXeUpdateFrame>();
        strConnPara p("NET", "127.0.0.1", port);
        p.Model = "VR-310";
        p.FwVersion = "G2.005";
        frame->Controller.Printers = {p};
        frame->FillPrinterGrid();
        frame->CheckBoxes[0]->setChecked(true);
        // Far more than the socket buffers on both sides hold.
        frame->Ed_FW->setText(ToQ(dir.Write("image.bin", std::string(16 << 20, 'i'))));
    }
    void TearDown() override {
        frame.reset();
        sim.Stop();
    }

    testsupport::SysfsFixture sysfs;   // a machine without USB printers
    testsupport::TestClock clock;
    KeepWaiting asker;
    testsupport::PrinterSimulator sim;
    int port = 0;
    testsupport::TempDir dir;
    testsupport::BoxRecorder boxes;
    std::unique_ptr<TXeUpdateFrame> frame;
};

}  // namespace

TEST_F(UpdateStalledPeer, StopEndsARunWhoseSendIsStalled) {
    struct Case {
        const char* what;
        std::function<void(TXeUpdateFrame&)> stop;
    };
    const Case cases[] = {
        {"page Stop", [](TXeUpdateFrame& f) { f.Btn_Stop->click(); }},
        {"row Stop", [](TXeUpdateFrame& f) { f.StopButtons[0]->pressed(); }},
        // What closing the window asks of the exchange it is in.
        {"closing the window", [](TXeUpdateFrame&) { ExchangeGuard::RequestLeave(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.ClearWaits();
        bool pressed = false;
        std::string statusAfterStop;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (pressed || !SendStalled(clock)) return;
            pressed = true;
            c.stop(*frame);
            statusAfterStop = frame->StatusText(1);
        });
        timer.start(0);
        frame->Btn_FW_Update->click();   // returns when the run has ended
        timer.stop();

        EXPECT_TRUE(pressed);
        EXPECT_FALSE(frame->Busy);
        EXPECT_TRUE(frame->Btn_FW_Update->isEnabled());
        EXPECT_TRUE(frame->Btn_SearchAll->isEnabled());
        EXPECT_TRUE(frame->Controller.FwThreads.empty());
        if (std::string(c.what) == "row Stop") EXPECT_EQ(statusAfterStop, "Stop");
    }
    // The printer took nothing, so it holds less than the image.
    EXPECT_LT(sim.ReceivedBytes(), size_t(16) << 20);
}
