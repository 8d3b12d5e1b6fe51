// Closing the window while the update page searches: the search is left at once (the
// identification in progress ends, no further port is opened) and the page comes back.
#include "PageTestParts.h"

#include "pages/update/TXeUpdateFrame.h"
#include "gui/Application.h"
#include "tests/support/FakePort.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using testsupport::FakePort;

namespace {

QApplication& App() { return testsupport::TestApplication("update_search_leave_tests"); }

}  // namespace

TEST(UpdateSearchLeave, ClosingTheWindowLeavesTheComSearch) {
    App();
    testsupport::SysfsFixture sysfs;
    sysfs.AddTty("ttyS0", testsupport::TtyKind::Uart);
    sysfs.AddTty("ttyS1", testsupport::TtyKind::Uart);
    testsupport::TestClock clock;
    FakePort port;
    testsupport::BoxRecorder boxes;
    auto frame = std::make_unique<TXeUpdateFrame>();
    int writesAfterClose = -1;
    port.OnWrite([&](FakePort&, const std::string&) {
        if (writesAfterClose >= 0) {
            ++writesAfterClose;
            return;
        }
        writesAfterClose = 0;
        frame->window()->close();   // the user closes the window during the first exchange
    });
    frame->Btn_COMClick();
    EXPECT_EQ(port.Opens(), std::vector<std::string>{"COM1"});   // COM2 was not probed
    EXPECT_LE(writesAfterClose, 2);   // the exchange in progress ended without waiting its reads
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_TRUE(frame->Controller.Printers.empty());
    EXPECT_TRUE(frame->Btn_COM->isEnabled());
    EXPECT_EQ(frame->Controller.UnitPrinter().Port.StopRequest, nullptr);
    EXPECT_FALSE(InsideExchange());
}
