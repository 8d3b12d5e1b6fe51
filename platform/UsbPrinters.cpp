#include "platform/UsbPrinters.h"

#include "platform/DirNames.h"
#include "platform/PortNames.h"
#include "platform/Roots.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace platform {

const char* const kUsbPrinterClassGuid = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

namespace {

// What listings and arrivals saw, so descriptions still answer after a device has gone.
std::mutex g_seenMutex;
std::map<std::string, std::string> g_descriptionByKey;            // key name -> description
std::map<std::string, UsbPrinterInterface> g_interfaceBySysPath;  // canonical sysfs path -> interface

constexpr size_t kMaxDescription = 499;

std::string ReadAttribute(const std::string& dir, const char* name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in) return {};
    std::string value;
    char buf[512];
    in.read(buf, sizeof buf);
    value.assign(buf, static_cast<size_t>(in.gcount()));
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

std::string Canonical(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return {};
    return buf;
}

std::string Parent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "lp" followed by digits only; the number, or -1.
int LpNumber(const std::string& name) {
    if (name.size() < 3 || name.size() > 6 || name.compare(0, 2, "lp") != 0) return -1;
    int n = 0;
    for (size_t i = 2; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Four upper-case hex digits from a sysfs id ("7a2c" -> "7A2C"); empty when it is not hex.
std::string HexId(const std::string& id) {
    if (id.empty() || id.size() > 4) return {};
    std::string out(4 - id.size(), '0');
    for (char c : id) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool UsableSerial(const std::string& serial) {
    if (serial.empty()) return false;
    for (unsigned char c : serial)
        if (c == '#' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// Stand-in serial for a device without a usable one, in the shape Windows gives such devices:
// derived from the bus, port path and interface ("1-1.2:1.0"), so it stays the same while the
// printer stays in that port, whatever lp number it gets. It never ends in "&0001".
std::string StandInSerial(const std::string& interfaceName) {
    uint32_t h = 2166136261u;
    for (unsigned char c : interfaceName) { h ^= c; h *= 16777619u; }
    char buf[32];
    std::snprintf(buf, sizeof buf, "7&%08X&0", static_cast<unsigned>(h));
    return buf;
}

// The product string as a port description: no '#' (it separates the serial), no control
// characters, and never a text the port layer would take for a serial port name ("CO...").
std::string DescriptionFromProduct(const std::string& product) {
    std::string d;
    for (unsigned char c : product) {
        if (c == '#') d += '_';
        else if (c < 0x20 || c == 0x7F) d += ' ';
        else d += static_cast<char>(c);
    }
    size_t b = d.find_first_not_of(' ');
    size_t e = d.find_last_not_of(' ');
    d = b == std::string::npos ? std::string() : d.substr(b, e - b + 1);
    if (d.empty()) d = "USB Printer";
    if (d.size() >= 2 && std::toupper(static_cast<unsigned char>(d[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(d[1])) == 'O')
        d = "USB " + d;
    if (d.size() > kMaxDescription) d.resize(kMaxDescription);
    return d;
}

// Builds the interface of one usbmisc lpN device from sysfs; false when it is not a USB printer.
bool ReadInterface(const std::string& lpDir, int lpNumber, UsbPrinterInterface& out) {
    std::string sysPath = Canonical(lpDir);
    if (sysPath.empty()) return false;
    // lpN sits in <usb interface>/usbmisc/lpN; the interface's parent is the USB device.
    std::string iface = Canonical(lpDir + "/device");
    if (iface.empty()) iface = Parent(Parent(sysPath));
    std::string device = Parent(iface);
    std::string vid = HexId(ReadAttribute(device, "idVendor"));
    std::string pid = HexId(ReadAttribute(device, "idProduct"));
    if (vid.empty() || pid.empty()) return false;

    out.PortNumber = lpNumber + 1;
    std::string serial = ReadAttribute(device, "serial");
    if (!UsableSerial(serial)) serial = StandInSerial(BaseName(iface));
    std::string hw = "VID_" + vid + "&PID_" + pid;
    out.KeyName = "##?#USB#" + hw + "#" + serial + "#" + kUsbPrinterClassGuid;
    out.InterfacePath = "\\\\?\\" + out.KeyName.substr(4);
    out.Instance = "USB\\" + hw + "\\" + serial;
    out.Description = DescriptionFromProduct(ReadAttribute(device, "product"));
    out.DeviceNode = DevRoot() + "/usb/lp" + std::to_string(lpNumber);
    out.SysPath = sysPath;
    return true;
}

void Remember(const UsbPrinterInterface& it) {
    std::lock_guard<std::mutex> lock(g_seenMutex);
    g_descriptionByKey[it.KeyName] = it.Description;
    g_interfaceBySysPath[it.SysPath] = it;
}

}  // namespace

std::vector<UsbPrinterInterface> ListUsbPrinterInterfaces() {
    std::vector<UsbPrinterInterface> list;
    std::string classDir = SysRoot() + "/class/usbmisc";
    for (const std::string& name : ListDirNames(classDir)) {
        int n = LpNumber(name);
        UsbPrinterInterface it;
        if (n >= 0 && ReadInterface(classDir + "/" + name, n, it)) list.push_back(std::move(it));
    }
    std::sort(list.begin(), list.end(), [](const UsbPrinterInterface& a, const UsbPrinterInterface& b) {
        return a.KeyName != b.KeyName ? a.KeyName < b.KeyName : a.DeviceNode < b.DeviceNode;
    });
    for (const auto& it : list) Remember(it);
    return list;
}

std::string UsbPrinterDescriptionForKey(const std::string& keyName) {
    for (const auto& it : ListUsbPrinterInterfaces())
        if (it.KeyName == keyName) return it.Description;
    std::lock_guard<std::mutex> lock(g_seenMutex);
    auto f = g_descriptionByKey.find(keyName);
    return f == g_descriptionByKey.end() ? std::string() : f->second;
}

bool UsbPrinterForSysPath(const std::string& sysPath, std::string& interfacePath, std::string& description) {
    interfacePath.clear();
    description.clear();
    std::string path = sysPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();

    // Present: find the lpN device at or below the path and read it.
    std::string canonical = Canonical(path);
    if (!canonical.empty()) {
        std::vector<std::string> candidates{canonical};
        std::string below = canonical + "/usbmisc";
        for (const std::string& name : ListDirNames(below))
            if (LpNumber(name) >= 0) candidates.push_back(below + "/" + name);
        for (const auto& c : candidates) {
            int n = LpNumber(BaseName(c));
            UsbPrinterInterface it;
            if (n >= 0 && ReadInterface(c, n, it)) {
                Remember(it);
                interfacePath = it.InterfacePath;
                description = it.Description;
                return true;
            }
        }
    }

    // Gone: what arrival saw for this device, or for the one lpN device below it.
    std::lock_guard<std::mutex> lock(g_seenMutex);
    for (const auto& [seenPath, it] : g_interfaceBySysPath) {
        if (seenPath == path || seenPath.rfind(path + "/", 0) == 0) {
            interfacePath = it.InterfacePath;
            description = it.Description;
            return true;
        }
    }
    return false;
}

std::string UsbInterfaceDevicePath(const std::string& interfacePath) {
    if (interfacePath.empty()) return {};
    for (const auto& it : ListUsbPrinterInterfaces())
        if (it.InterfacePath == interfacePath) return it.DeviceNode;
    return {};
}

}  // namespace platform
