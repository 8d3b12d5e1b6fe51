#pragma once
// A fixture sysfs and /dev tree in a temporary folder, installed as the platform roots for the
// life of the object: USB printer class devices (usbmisc lpN under a USB interface and
// device with idVendor, idProduct, serial, product), ttys of each kind, and device nodes that
// are made only as symlinks, to pseudo-terminals (the printer simulator's pty).
#include "tests/support/TempDir.h"

#include <optional>
#include <string>

namespace testsupport {

struct FixtureUsbPrinter {
    int lp = 0;                                   // usbmisc lpN, node <dev>/usb/lpN
    std::string idVendor = "7a2c";                // as sysfs writes it: lower-case hex
    std::string idProduct = "0001";
    std::optional<std::string> serial = "ABC123"; // nullopt: no serial attribute
    std::optional<std::string> product = "Vorla VR-310";
    std::string usbPort = "1-1";                  // bus-port path of the USB device
};

enum class TtyKind {
    Uart,            // ttyS with a UART behind it (type 4)
    UartWithoutHw,   // legacy ttyS placeholder (type 0)
    UsbAdapter,      // ttyUSB / ttyACM under a USB interface
    Virtual,         // no device behind it (tty0, pts)
};

class SysfsFixture {
public:
    SysfsFixture();    // sets SysRoot/DevRoot to the fixture
    ~SysfsFixture();   // restores the roots that were set before
    SysfsFixture(const SysfsFixture&) = delete;
    SysfsFixture& operator=(const SysfsFixture&) = delete;

    std::string SysRoot() const;
    std::string DevRoot() const;

    // Adds the printer; returns the sysfs path of its usbmisc lpN device (what udev reports).
    std::string AddUsbPrinter(const FixtureUsbPrinter& printer);
    // Removes its sysfs entries and device node, as an unplug does.
    void RemoveUsbPrinter(const FixtureUsbPrinter& printer);
    void AddTty(const std::string& name, TtyKind kind);
    // Makes <dev>/<node> ("usb/lp0", "ttyUSB0") a symlink to target, e.g. a pty slave.
    bool LinkDeviceNode(const std::string& node, const std::string& target);

private:
    TempDir dir_;
    std::string oldSys_, oldDev_;
};

}  // namespace testsupport
