/*
 * Builds a fake sysfs and /dev tree inside a TempDir and points the platform roots at it until the
 * object is destroyed. The constructor saves the old roots and the destructor puts them back; dir_
 * is destroyed after the destructor body, so the roots are restored before the folder is removed.
 * AddUsbPrinter and AddTty write attribute files and then link each device into sys/class.
 * LinkDeviceNode places symlinks under dev.
 */
#include "tests/support/SysfsFixture.h"

#include "platform/Roots.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Every fixture USB device sits under this one bus folder, so RemoveUsbPrinter can find a printer
// by its usbPort alone.
const char* const kUsbBus = "devices/pci0000:00/0000:00:14.0/usb1";

// Parent folders are made first. The value ends with a newline, as the kernel writes sysfs
// attributes.
void WriteAttribute(const fs::path& file, const std::string& value) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << value << "\n";
}

// Any existing entry is removed first, so adding the same device twice replaces the link instead
// of failing. The target is stored relative to the link's folder, so it resolves inside the
// temporary tree.
void Link(const fs::path& target, const fs::path& link) {
    std::error_code ec;
    fs::create_directories(link.parent_path());
    fs::remove(link, ec);
    fs::create_directory_symlink(fs::relative(target, link.parent_path()), link);
}

}  // namespace

// Both roots are read in the initializer, before the body overwrites them.
SysfsFixture::SysfsFixture() : oldSys_(platform::SysRoot()), oldDev_(platform::DevRoot()) {
    fs::create_directories(dir_.Path() / "sys/class/usbmisc");
    fs::create_directories(dir_.Path() / "sys/class/tty");
    fs::create_directories(dir_.Path() / "dev/usb");
    platform::SetSysRoot(SysRoot());
    platform::SetDevRoot(DevRoot());
}

SysfsFixture::~SysfsFixture() {
    platform::SetSysRoot(oldSys_);
    platform::SetDevRoot(oldDev_);
}

std::string SysfsFixture::SysRoot() const { return (dir_.Path() / "sys").string(); }
std::string SysfsFixture::DevRoot() const { return (dir_.Path() / "dev").string(); }

// With lp 0 and usbPort "1-1", this makes .../usb1/1-1/1-1:1.0/usbmisc/lp0 with dev "180:0" and
// links sys/class/usbmisc/lp0 to it. An unset serial or product leaves that attribute out.
std::string SysfsFixture::AddUsbPrinter(const FixtureUsbPrinter& p) {
    fs::path sys = SysRoot();
    fs::path device = sys / kUsbBus / p.usbPort;
    WriteAttribute(device / "idVendor", p.idVendor);
    WriteAttribute(device / "idProduct", p.idProduct);
    if (p.serial) WriteAttribute(device / "serial", *p.serial);
    if (p.product) WriteAttribute(device / "product", *p.product);
    fs::path iface = device / (p.usbPort + ":1.0");
    std::string lp = "lp" + std::to_string(p.lp);
    fs::path misc = iface / "usbmisc" / lp;
    WriteAttribute(misc / "dev", "180:" + std::to_string(p.lp));
    Link(iface, misc / "device");
    Link(misc, sys / "class/usbmisc" / lp);
    return misc.string();
}

// Errors go to ec, so removing a printer twice, or one never added, does nothing. The dev/usb/lpN
// node exists only if LinkDeviceNode made it.
void SysfsFixture::RemoveUsbPrinter(const FixtureUsbPrinter& p) {
    std::error_code ec;
    std::string lp = "lp" + std::to_string(p.lp);
    fs::remove(fs::path(SysRoot()) / "class/usbmisc" / lp, ec);
    fs::remove_all(fs::path(SysRoot()) / kUsbBus / p.usbPort, ec);
    fs::remove(fs::path(DevRoot()) / "usb" / lp, ec);
}

void SysfsFixture::AddTty(const std::string& name, TtyKind kind) {
    fs::path sys = SysRoot();
    fs::path ttyDir;
    switch (kind) {
    case TtyKind::Uart:
    case TtyKind::UartWithoutHw: {
        fs::path port = sys / "devices/platform/serial8250" / (name + "-port");
        fs::create_directories(port);
        ttyDir = port / "tty" / name;
        // The type attribute is the only thing that tells the two UART kinds apart.
        WriteAttribute(ttyDir / "type", kind == TtyKind::Uart ? "4" : "0");
        Link(port, ttyDir / "device");
        break;
    }
    case TtyKind::UsbAdapter: {
        // For name ttyUSB0 the device folder is 1-9-ttyUSB0, holding fixed vendor and product ids.
        fs::path iface = sys / kUsbBus / ("1-9-" + name) / ("1-9-" + name + ":1.0");
        WriteAttribute(iface.parent_path() / "idVendor", "0403");
        WriteAttribute(iface.parent_path() / "idProduct", "6001");
        ttyDir = iface / name / "tty" / name;
        fs::create_directories(ttyDir);
        Link(iface / name, ttyDir / "device");
        break;
    }
    case TtyKind::Virtual:
        ttyDir = sys / "devices/virtual/tty" / name;
        WriteAttribute(ttyDir / "dev", "4:0");
        break;
    }
    // Every kind ends the same way: class/tty/<name> links to the folder that was just built.
    Link(ttyDir, sys / "class/tty" / name);
}

// Unlike Link, the target is used exactly as given, and a failure returns false instead of
// throwing.
bool SysfsFixture::LinkDeviceNode(const std::string& node, const std::string& target) {
    std::error_code ec;
    fs::path link = fs::path(DevRoot()) / node;
    fs::create_directories(link.parent_path(), ec);
    fs::remove(link, ec);
    fs::create_symlink(target, link, ec);
    return !ec;
}

}  // namespace testsupport
