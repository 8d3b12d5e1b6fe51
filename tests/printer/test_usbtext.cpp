// The USB printer text (description '#' serial) and the USB members of the port layer, over a
// fixture sysfs tree whose device nodes can lead to the printer simulator.
#include "printer/TCom.h"
#include "printer/VorlaPrinter.h"
#include "printer/cFunc.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"

#include <gtest/gtest.h>

using testsupport::FixtureUsbPrinter;
using testsupport::SysfsFixture;

namespace {
// The fixed text that ends every interface path built by PathFor; the tests only compare it as
// written.
const std::string kGuid = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
// Joins the prefix, hardware id, serial and kGuid with '#', so the serial always sits between the
// second and third '#'. For example, PathFor("H", "S") gives "\\\\?\\USB#H#S#" followed by kGuid.
std::string PathFor(const std::string& hw, const std::string& serial) { return "\\\\?\\USB#" + hw + "#" + serial + "#" + kGuid; }

// A fixture tree with one USB printer whose device node leads to the simulator's pty.
struct UsbPrinterOnPty {
    // Adds the printer to the tree, starts the simulator's pty and links the lp node with the
    // printer's number to it. ready is true only if the pty path is non-empty and the link
    // succeeds, so each test asserts it before opening anything.
    explicit UsbPrinterOnPty(const FixtureUsbPrinter& p) {
        fx.AddUsbPrinter(p);
        ready = !sim.StartPty().empty() && sim.LinkPty(fx.DevRoot() + "/usb/lp" + std::to_string(p.lp));
    }
    // Members are built in declaration order, so the fixture tree exists before the simulator
    // links into it and outlives it on destruction.
    SysfsFixture fx;
    testsupport::PrinterSimulator sim;
    bool ready = false;
};
}  // namespace

TEST(UsbText, SerialIsTheTextBetweenTheSecondAndThirdHash) {
    struct Case { std::string path; bool ok; std::string serial; };
    // Two adjacent '#' still count as a found serial, which is empty. Any text with fewer than
    // three '#' is refused.
    const Case cases[] = {
        {PathFor("VID_7A2C&PID_0001", "ABC123"), true, "ABC123"},
        {PathFor("VID_7A2C&PID_0001", "6&2A3B&0&0001"), true, "6&2A3B&0&0001"},
        {"\\\\?\\USB#VID_7A2C&PID_0001##{x}", true, ""},
        {"\\\\?\\USB#VID_7A2C&PID_0001#ABC123", false, ""},   // fewer than three '#'
        {"\\\\?\\USB#VID_7A2C&PID_0001#", false, ""},
        {"\\\\?\\USB#", false, ""},
        {"no hash at all", false, ""},
        {"", false, ""},
    };
    TCom com;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // GetUsbSerial is read after every call, so a refused case also proves the previous case's
        // serial was not kept.
        EXPECT_EQ(com.ExtractUsbSerial(c.path), c.ok);
        EXPECT_EQ(GetUsbSerial(), c.serial);
    }
}

TEST(UsbText, InstancesPresenceAndMatching) {
    SysfsFixture fx;
    fx.AddUsbPrinter({0, "7a2c", "0001", "abc123", "Vorla"});
    TCom com;
    // The instance name upper-cases the vendor and product ids but keeps the serial's case:
    // "7a2c", "0001", "abc123" gives "USB#VID_7A2C&PID_0001#abc123".
    auto instances = com.ListUsbPrintInstances();
    ASSERT_EQ(instances, std::vector<std::string>{"USB#VID_7A2C&PID_0001#abc123"});
    // Presence compares in upper case.
    EXPECT_TRUE(com.IsPresentUsbInterface(PathFor("vid_7a2c&pid_0001", "ABC123"), instances));
    EXPECT_FALSE(com.IsPresentUsbInterface(PathFor("VID_7A2C&PID_0001", "ABC124"), instances));
    struct Case { const char* text; bool match; };
    // In the description#serial text the description is not compared, so "Anything#abc" matches.
    // Only the serial part is looked for inside the instance value.
    const Case cases[] = {
        {"Vorla#abc123", true},
        {"Anything#abc", true},            // contained in the instance value
        {"Vorla#ABC123", false},           // matching the instance is case-sensitive
        {"Vorla#abc123#more", false},      // the second '#' stands for '\\'
        {"Vorla#abc#x", false},
        {"\\\\?\\USB#VID_7A2C&PID_0001#abc123#{x}", true},   // an interface path
        {"Vorla#zzz", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(com.MatchesUsbPrintInstance(c.text), c.match);
    }
}

TEST(UsbText, PrinterListSkipsCompositeSerialsAndCutsTo49) {
    SysfsFixture fx;
    fx.AddUsbPrinter({0, "7a2c", "0001", "S1", "Vorla One", "1-1"});
    fx.AddUsbPrinter({1, "7a2c", "0001", "6&2A3B&0&0001", "Vorla Composite", "1-2"});
    fx.AddUsbPrinter({2, "7a2c", "0002", "S2", std::string(45, 'D'), "1-3"});
    fx.AddUsbPrinter({3, "7a2c", "0003", "ABCD", "Four", "1-4"});
    VorlaPrinter printer;
    // The printer with the serial "6&2A3B&0&0001" is left out of the list, yet UsbInterfaceCount
    // still counts all four interfaces.
    auto list = printer.GetUsbPrinterList();
    const std::vector<std::string> want = {"Vorla One#S1", std::string(45, 'D') + "#S2", "Four#ABCD"};
    EXPECT_EQ(list, want);
    EXPECT_EQ(printer.Port.UsbInterfaceCount, 4);

    // 47 + '#' + serial: the cut falls inside the serial; it is listed but cannot be opened.
    fx.AddUsbPrinter({4, "7a2c", "0004", "XYZ", std::string(47, 'E'), "1-5"});
    list = printer.GetUsbPrinterList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3], std::string(47, 'E') + "#X");
    EXPECT_EQ(list[3].size(), 49u);
    EXPECT_FALSE(printer.Port.OpenUsbBySerial(list[3]));
}

TEST(UsbText, MoreThanTenPrintersAreAllListed) {
    SysfsFixture fx;
    std::vector<std::string> want;
    // Twelve serials, N00 to N11, from "%02d"; all of them must come back in fixture order.
    for (int i = 0; i < 12; ++i) {
        char serial[8];
        std::snprintf(serial, sizeof serial, "N%02d", i);
        fx.AddUsbPrinter({i, "7a2c", "0001", serial, "Vorla", "1-" + std::to_string(i + 1)});
        want.push_back(std::string("Vorla#") + serial);
    }
    VorlaPrinter printer;
    EXPECT_EQ(printer.GetUsbPrinterList(), want);
}

TEST(UsbText, OpenByTextReachesTheDeviceAndReadsThePortNumber) {
    UsbPrinterOnPty t({6, "7a2c", "0001", "SIM1", "Vorla Sim", "3-1"});
    ASSERT_TRUE(t.ready);
    auto& fx = t.fx;
    auto& sim = t.sim;
    // This printer is absent from the list below. It becomes reachable by its serial only after
    // its lp1 node is linked to the simulator.
    fx.AddUsbPrinter({1, "7a2c", "0001", "6&1&0&0001", "Vorla Composite", "3-2"});

    VorlaPrinter printer;
    auto list = printer.GetUsbPrinterList();
    ASSERT_EQ(list, std::vector<std::string>{"Vorla Sim#SIM1"});
    ASSERT_NE(printer.OpenUsbPort(list[0]), 0);
    // The text is three zero-padded digits of the lp number plus one: lp 6 gives "007".
    EXPECT_EQ(printer.GetUsbPortNumberText(), "007");
    EXPECT_NE(printer.SendCommand("~B"), 0);
    EXPECT_TRUE(sim.WaitForLine("~B"));
    printer.ClosePort();

    // Unknown serial, no '#', and a composite interface named by its serial.
    TCom com;
    EXPECT_FALSE(com.OpenUsbBySerial("Vorla Sim#SIM2"));
    EXPECT_FALSE(com.OpenUsbBySerial("Vorla Sim"));
    // Both fixture interfaces are counted even though both opens were refused.
    EXPECT_EQ(com.UsbInterfaceCount, 2);
    ASSERT_TRUE(fx.LinkDeviceNode("usb/lp1", sim.PtyPath()));
    EXPECT_TRUE(com.OpenUsbBySerial("Vorla Composite#6&1&0&0001"));
    EXPECT_EQ(com.UsbPortNumber, 2);
    com.Close();
}

TEST(UsbText, PortNumberTextAndKeyNameRewrite) {
    SysfsFixture fx;
    fx.AddUsbPrinter({0, "7a2c", "0001", "P0", "Vorla"});
    TCom com;
    std::string path = PathFor("VID_7A2C&PID_0001", "P0");
    EXPECT_EQ(com.ReadUsbPortNumber(path), 1);
    // The path is taken by reference and each '\\' is turned into '#'. The lp0 printer yields 1;
    // an unknown serial or a two-character text yields 0.
    EXPECT_EQ(path, "##?#USB#VID_7A2C&PID_0001#P0#" + kGuid);   // rewritten in place
    std::string other = PathFor("VID_7A2C&PID_0001", "P9");
    EXPECT_EQ(com.ReadUsbPortNumber(other), 0);
    std::string shortText = "ab";
    EXPECT_EQ(com.ReadUsbPortNumber(shortText), 0);

    VorlaPrinter printer;
    // With no port open the text is empty, not "000".
    EXPECT_EQ(printer.GetUsbPortNumberText(), "");   // nothing opened
}

TEST(UsbText, DescriptionOfANoticePathAlsoAfterRemoval) {
    SysfsFixture fx;
    FixtureUsbPrinter p{0, "7a2c", "0001", "ABC123", "Printer X"};
    fx.AddUsbPrinter(p);
    cFunc f;
    const std::string notice = PathFor("VID_7A2C&PID_0001", "ABC123");
    EXPECT_EQ(f.GetUsbPortDescription(notice), "Printer X");
    fx.RemoveUsbPrinter(p);
    // The description is still returned after the printer leaves the tree, so it outlives the
    // printer's entry. A serial never seen gives "".
    EXPECT_EQ(f.GetUsbPortDescription(notice), "Printer X");
    EXPECT_EQ(f.GetUsbPortDescription(PathFor("VID_7A2C&PID_0001", "NEVER")), "");
}

TEST(UsbText, OpenByNumberSixTakesTheFirstPresentPrinter) {
    UsbPrinterOnPty t({2, "7a2c", "0001", "FIRST", "Vorla"});
    ASSERT_TRUE(t.ready);
    TCom com;
    // Number 6 opens the first present USB printer, here the only one, at lp2.
    ASSERT_TRUE(com.OpenByNumber(6));
    EXPECT_EQ(com.Write("X\r\n", 3), 3);
    EXPECT_TRUE(t.sim.WaitForLine("X"));
    com.Close();
}

TEST(UsbText, APrinterNamedLikeASerialPortStillOpensAsUsb) {
    UsbPrinterOnPty t({0, "7a2c", "0001", "C1", "COM1"});
    ASSERT_TRUE(t.ready);
    VorlaPrinter printer;
    auto list = printer.GetUsbPrinterList();
    // A description that looks like a serial port name is listed with "USB " in front. Opening it
    // stays a USB open with IsSerial 0, and its number text is "001".
    ASSERT_EQ(list, std::vector<std::string>{"USB COM1#C1"});
    ASSERT_NE(printer.OpenUsbPort(list[0]), 0);
    EXPECT_EQ(printer.Port.IsSerial, 0);
    EXPECT_EQ(printer.GetUsbPortNumberText(), "001");
    printer.ClosePort();
}
