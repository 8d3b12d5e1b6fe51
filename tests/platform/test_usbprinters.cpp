// USB printer class devices from a fixture sysfs tree, presented as Windows-form interfaces.
#include "platform/PortNames.h"
#include "platform/UsbPrinters.h"
#include "tests/support/SysfsFixture.h"

#include <gtest/gtest.h>

#include <regex>

using testsupport::FixtureUsbPrinter;
using testsupport::SysfsFixture;

namespace {

// Appended after the final '#' of every expected interface path.
const std::string kGuid = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

// Each call builds its own fixture tree holding just this printer, so it is gone again when the
// function returns; on a wrong count the failure is recorded and an empty interface comes back, so
// the caller's checks fail instead of indexing an empty list.
platform::UsbPrinterInterface Only(const FixtureUsbPrinter& p) {
    SysfsFixture fx;
    fx.AddUsbPrinter(p);
    auto list = platform::ListUsbPrinterInterfaces();
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? platform::UsbPrinterInterface{} : list[0];
}

}  // namespace

TEST(UsbPrinters, InterfaceTextsFollowTheWindowsForm) {
    struct Case {
        const char* name;
        FixtureUsbPrinter printer;
        std::string path, description, instance;
    };
    // Expected texts: ids are upper-cased and padded to four hex digits ("abc" gives "0ABC"); the
    // serial keeps its case and '&'; '#' in the product becomes '_'; "COM3" and "Compact 4" both
    // gain a "USB " prefix; no product gives "USB Printer"; "  Vorla\r\nX\t " gives "Vorla  X".
    const Case cases[] = {
        {"plain", {0, "7a2c", "0001", "ABC123", "Vorla VR-310"},
         "\\\\?\\USB#VID_7A2C&PID_0001#ABC123#" + kGuid, "Vorla VR-310", "USB\\VID_7A2C&PID_0001\\ABC123"},
        {"lower-case and short hex ids", {1, "abc", "f00d", "s1", "P"},
         "\\\\?\\USB#VID_0ABC&PID_F00D#s1#" + kGuid, "P", "USB\\VID_0ABC&PID_F00D\\s1"},
        {"real composite serial kept", {0, "7a2c", "0002", "6&2A3B&0&0001", "Vorla"},
         "\\\\?\\USB#VID_7A2C&PID_0002#6&2A3B&0&0001#" + kGuid, "Vorla", "USB\\VID_7A2C&PID_0002\\6&2A3B&0&0001"},
        {"'#' in the product", {0, "7a2c", "0001", "X1", "Label#Printer"},
         "\\\\?\\USB#VID_7A2C&PID_0001#X1#" + kGuid, "Label_Printer", "USB\\VID_7A2C&PID_0001\\X1"},
        {"product that reads like a serial port", {0, "7a2c", "0001", "X1", "COM3"},
         "\\\\?\\USB#VID_7A2C&PID_0001#X1#" + kGuid, "USB COM3", "USB\\VID_7A2C&PID_0001\\X1"},
        {"product beginning Co", {0, "7a2c", "0001", "X1", "Compact 4"},
         "\\\\?\\USB#VID_7A2C&PID_0001#X1#" + kGuid, "USB Compact 4", "USB\\VID_7A2C&PID_0001\\X1"},
        {"no product string", {0, "7a2c", "0001", "X1", std::nullopt},
         "\\\\?\\USB#VID_7A2C&PID_0001#X1#" + kGuid, "USB Printer", "USB\\VID_7A2C&PID_0001\\X1"},
        {"control bytes in the product", {0, "7a2c", "0001", "X1", "  Vorla\r\nX\t "},
         "\\\\?\\USB#VID_7A2C&PID_0001#X1#" + kGuid, "Vorla  X", "USB\\VID_7A2C&PID_0001\\X1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto it = Only(c.printer);
        EXPECT_EQ(it.InterfacePath, c.path);
        // substr(4) drops the four characters "\\?\", so the key reads "##?#USB#VID_...#" followed
        // by the GUID.
        EXPECT_EQ(it.KeyName, "##?#" + c.path.substr(4));
        EXPECT_EQ(it.Description, c.description);
        EXPECT_EQ(it.Instance, c.instance);
    }
}

TEST(UsbPrinters, UnusableSerialGetsAStableStandIn) {
    const std::regex standIn("7&[0-9A-F]{8}&0");
    struct Case { const char* name; std::optional<std::string> serial; };
    const Case cases[] = {{"missing", std::nullopt}, {"empty", ""}, {"holds #", "AB#12"},
                          {"holds backslash", "AB\\12"}, {"control byte", std::string("AB\x01", 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureUsbPrinter p{0, "7a2c", "0001", c.serial, "Vorla", "1-4"};
        std::string first = Only(p).Instance;
        // Same port, another lp number and another round of listing: same stand-in.
        p.lp = 3;
        std::string again = Only(p).Instance;
        EXPECT_EQ(first, again);
        std::string serial = first.substr(first.rfind('\\') + 1);
        EXPECT_TRUE(std::regex_match(serial, standIn)) << serial;
        // Another port gives another stand-in.
        p.usbPort = "1-5";
        EXPECT_NE(Only(p).Instance, first);
    }
}

TEST(UsbPrinters, ListedInKeyOrderWithNodesAndPortNumbers) {
    SysfsFixture fx;
    // Added with lp numbers 2, 0, 1 and serials BBB, CCC, AAA; the expected order follows the
    // serial in the key, not the lp number or the order added, and each PortNumber is the lp
    // number plus one (lp1 gives 2, lp2 gives 3, lp0 gives 1).
    fx.AddUsbPrinter({2, "7a2c", "0001", "BBB", "Vorla B", "1-1"});
    fx.AddUsbPrinter({0, "7a2c", "0001", "CCC", "Vorla C", "1-2"});
    fx.AddUsbPrinter({1, "7a2c", "0001", "AAA", "Vorla A", "1-3"});
    auto list = platform::ListUsbPrinterInterfaces();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Description, "Vorla A");
    EXPECT_EQ(list[1].Description, "Vorla B");
    EXPECT_EQ(list[2].Description, "Vorla C");
    EXPECT_EQ(list[0].DeviceNode, fx.DevRoot() + "/usb/lp1");
    EXPECT_EQ(list[0].PortNumber, 2);
    EXPECT_EQ(list[1].PortNumber, 3);
    EXPECT_EQ(list[2].PortNumber, 1);
}

TEST(UsbPrinters, OnlyUsbPrinterClassDevicesAreListed) {
    SysfsFixture fx;
    fx.AddUsbPrinter({0, "7a2c", "0001", "S1", "Vorla"});
    // Another usbmisc device (a HID device) and an lp device without USB ids are not printers.
    std::filesystem::create_directories(fx.SysRoot() + "/class/usbmisc/hiddev0");
    std::filesystem::create_directories(fx.SysRoot() + "/class/usbmisc/lp7/device");
    auto list = platform::ListUsbPrinterInterfaces();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].DeviceNode, fx.DevRoot() + "/usb/lp0");
}

TEST(UsbPrinters, OnlyListedInterfacePathsMapToADeviceNode) {
    SysfsFixture fx;
    fx.AddUsbPrinter({4, "7a2c", "0001", "S4", "Vorla"});
    // This path belongs to the printer just added with lp 4.
    const std::string path = "\\\\?\\USB#VID_7A2C&PID_0001#S4#" + kGuid;
    EXPECT_EQ(platform::UsbInterfaceDevicePath(path), fx.DevRoot() + "/usb/lp4");
    EXPECT_EQ(platform::ResolveDeviceName(path), fx.DevRoot() + "/usb/lp4");
    // Another serial, the device node itself, an absolute file and a relative name must all map to
    // nothing.
    for (const std::string& other : {std::string(""), "\\\\?\\USB#VID_7A2C&PID_0001#S5#" + kGuid,
                                     fx.DevRoot() + "/usb/lp4", std::string("/etc/passwd"), std::string("usb/lp4")}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(platform::UsbInterfaceDevicePath(other), "");
    }
}

TEST(UsbPrinters, HotplugLookupKeepsWhatArrivalSaw) {
    SysfsFixture fx;
    FixtureUsbPrinter p{0, "7a2c", "0001", "HP1", "Vorla Hot", "2-1"};
    // AddUsbPrinter returns the sysfs path of the lp device.
    std::string lpPath = fx.AddUsbPrinter(p);
    const std::string wantPath = "\\\\?\\USB#VID_7A2C&PID_0001#HP1#" + kGuid;

    std::string path, description;
    ASSERT_TRUE(platform::UsbPrinterForSysPath(lpPath, path, description));
    EXPECT_EQ(path, wantPath);
    EXPECT_EQ(description, "Vorla Hot");
    // The USB interface above the lp device answers the same.
    std::string ifacePath = lpPath.substr(0, lpPath.find("/usbmisc/"));
    ASSERT_TRUE(platform::UsbPrinterForSysPath(ifacePath + "/", path, description));
    EXPECT_EQ(path, wantPath);

    // Removal: sysfs has nothing left, the arrival's values answer.
    fx.RemoveUsbPrinter(p);
    // Cleared so that the answer below can only come from the values recorded at arrival.
    path.clear();
    ASSERT_TRUE(platform::UsbPrinterForSysPath(lpPath, path, description));
    EXPECT_EQ(path, wantPath);
    EXPECT_EQ(description, "Vorla Hot");
    EXPECT_EQ(platform::UsbPrinterDescriptionForKey("##?#" + wantPath.substr(4)), "Vorla Hot");

    // An unknown path returns false and empties both outputs, even though they held the previous
    // answer.
    EXPECT_FALSE(platform::UsbPrinterForSysPath(fx.SysRoot() + "/devices/nothing/lp9", path, description));
    EXPECT_EQ(path, "");
    EXPECT_EQ(description, "");
}
