// The configuration page inside the suite's application object: a reply that is no number
// ends "Get" through the central catcher with the class library's error box, and the page is
// usable again afterwards (port closed, buttons on, no exchange left marked as running).
#include "pages/config/TXeConfigFrame.h"

#include "gui/Application.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestClock.h"

#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

TApplication& App() { return testsupport::TestApplication<TApplication>("config_in_application", "XeConfig"); }

TEST(ConfigPageInApplication, ConversionErrorIsShownAndThePageRecovers) {
    App();
    testsupport::TestClock clock;
    testsupport::FakePort port;
    LastConnectionRecord record;
    record.Kind = 2;
    record.Name = "COM3";
    SetLastConnection(record);
    testsupport::BoxRecorder boxes;

    TXeConfigFrame frame;
    port.ReplyTo("XGET,CONFIG", {"^H5\r\nCode Page: 850\r\n"});
    port.ReplyTo("XSET,NETCONFIG", {"^G1;^Y\r\n"});
    port.ReplyTo("OFFSETX", {"\r\n"});   // a bare line end where a number belongs
    // Delivered through the event loop, as a click's handler is.
    QMetaObject::invokeMethod(&frame, "Btn_Get_ConfigClick", Qt::QueuedConnection);
    QCoreApplication::processEvents();

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(boxes.boxes[0].text, "'' is not a valid integer value.");
    EXPECT_EQ(port.Writes().size(), 3u);   // the offset step was the last
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_TRUE(frame.Btn_Get_Config->isEnabled());
    EXPECT_TRUE(frame.Btn_Set_Config->isEnabled());
    EXPECT_FALSE(frame.IsBusy());
    EXPECT_FALSE(InsideExchange());

    port.Clear();
    port.ReplyTo("OFFSETX", {"-8\r\n"});
    QMetaObject::invokeMethod(&frame, "Btn_Get_ConfigClick", Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(port.Writes().size(), 6u);
    EXPECT_EQ(frame.SpinEd_XOffset->value(), -8);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

}  // namespace
