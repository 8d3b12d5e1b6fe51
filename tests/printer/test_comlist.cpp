// The COM list: friendly names read by the "(COMn)" rule, USB adapters marked " (USB)".
#include "printer/Discovery.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"

#include <gtest/gtest.h>

using testsupport::SysfsFixture;
using testsupport::TtyKind;

TEST(ComList, FriendlyNameRule) {
    struct Case { const char* name; const char* entry; };
    const Case cases[] = {
        {"USB Serial Port (COM5)", "COM5"},
        {"Communications Port (COM12)", "COM12"},
        {"COM port without number", ""},          // "COM" only as a word
        {"Modem (com3)", ""},                     // case-sensitive
        {"Bad) order (COM4)", ""},                // first ')' before "(COM"
        {"Two (COM1) and (COM2)", "COM1"},
        {"Open (COM7", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComEntryFromFriendlyName(c.name), c.entry);
    }
}

TEST(ComList, UsbAdaptersAreMarkedAndOpenByTheirComName) {
    SysfsFixture fx;
    fx.AddTty("ttyS0", TtyKind::Uart);
    fx.AddTty("ttyS1", TtyKind::UartWithoutHw);
    fx.AddTty("ttyUSB0", TtyKind::UsbAdapter);
    fx.AddTty("ttyACM0", TtyKind::UsbAdapter);
    VorlaPrinter printer;
    auto list = printer.GetComPortList();
    EXPECT_EQ(list, (std::vector<std::string>{"COM1", "COM33 (USB)", "COM65 (USB)"}));

    // The listed name of the adapter reaches the printer behind its tty.
    testsupport::PrinterSimulator sim;
    ASSERT_FALSE(sim.StartPty().empty());
    ASSERT_TRUE(sim.LinkPty(fx.DevRoot() + "/ttyUSB0"));
    ASSERT_NE(printer.OpenPortByName(list[1]), 0);
    EXPECT_EQ(printer.GetPortDescription(), "COM33 (USB) : 9600");
    EXPECT_NE(printer.SendCommand("~B"), 0);
    EXPECT_TRUE(sim.WaitForLine("~B"));
    printer.ClosePort();
}
