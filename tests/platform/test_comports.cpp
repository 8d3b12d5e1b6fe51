// The serial ports that exist, from a fixture sysfs tree, named by the COMn tables.
#include "platform/ComPorts.h"
#include "tests/support/SysfsFixture.h"

#include <gtest/gtest.h>

using testsupport::SysfsFixture;
using testsupport::TtyKind;

TEST(ComPorts, ListsTtysWithHardwareInComOrder) {
    SysfsFixture fx;
    fx.AddTty("ttyUSB0", TtyKind::UsbAdapter);
    fx.AddTty("ttyS3", TtyKind::Uart);
    fx.AddTty("ttyS1", TtyKind::UartWithoutHw);   // placeholder without a UART
    fx.AddTty("ttyACM1", TtyKind::UsbAdapter);
    fx.AddTty("ttyS0", TtyKind::Uart);
    fx.AddTty("ttyS10", TtyKind::Uart);
    fx.AddTty("tty0", TtyKind::Virtual);          // no device behind it
    fx.AddTty("ttyAMA0", TtyKind::Uart);          // outside the name tables
    fx.AddTty("ttyUSB32", TtyKind::UsbAdapter);   // beyond the range of its kind

    struct Want { const char* tty; const char* com; const char* friendly; bool usb; };
    const Want want[] = {
        {"ttyS0", "COM1", "Communications Port (COM1)", false},
        {"ttyS3", "COM4", "Communications Port (COM4)", false},
        {"ttyS10", "COM11", "Communications Port (COM11)", false},
        {"ttyUSB0", "COM33", "USB Serial Port (COM33)", true},
        {"ttyACM1", "COM66", "USB Serial Port (COM66)", true},
    };
    auto list = platform::ListComPortDevices();
    ASSERT_EQ(list.size(), std::size(want));
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(want[i].tty);
        EXPECT_EQ(list[i].TtyName, want[i].tty);
        EXPECT_EQ(list[i].ComName, want[i].com);
        EXPECT_EQ(list[i].FriendlyName, want[i].friendly);
        EXPECT_EQ(list[i].UsbAdapter, want[i].usb);
    }
}

TEST(ComPorts, NoTtyClassGivesAnEmptyList) {
    SysfsFixture fx;
    std::filesystem::remove_all(fx.SysRoot() + "/class/tty");
    EXPECT_TRUE(platform::ListComPortDevices().empty());
}
