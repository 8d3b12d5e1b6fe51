/*
 * Translates the Windows-shaped port names into device node paths under the device root, and tty
 * names back into COM names, using one table of three 32-number ranges. The roots are module state
 * behind a mutex and are read on each call, so a SetDevRoot from a test takes effect on the next
 * lookup. ResolveDeviceName picks the mapping by the name's shape and otherwise falls back to the
 * USB interface lookup.
 */
#include "platform/PortNames.h"

#include "platform/Roots.h"

#include <cctype>
#include <mutex>

namespace platform {

namespace {
std::mutex g_rootMutex;
std::string g_sysRoot = "/sys";
std::string g_devRoot = "/dev";

struct TtyRange { const char* prefix; int firstCom; };
// Each kind owns 32 consecutive COM numbers, so a name never changes with what else is plugged in.
constexpr TtyRange kTtyRanges[] = {{"ttyS", 1}, {"ttyUSB", 33}, {"ttyACM", 65}};
constexpr int kRangeSize = 32;

// Parses a run of decimal digits that makes up the whole text; -1 otherwise.
int WholeNumber(const std::string& s, size_t from) {
    // Only one to four digits are accepted, so the result is at most 9999 and cannot overflow;
    // leading zeros pass, so "COM01" reads as 1.
    if (from >= s.size() || s.size() - from > 4) return -1;
    int n = 0;
    for (size_t i = from; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// Only the text side is upper-cased, so the prefix must be given in capitals.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

std::string SysRoot() { std::lock_guard<std::mutex> l(g_rootMutex); return g_sysRoot; }
std::string DevRoot() { std::lock_guard<std::mutex> l(g_rootMutex); return g_devRoot; }
void SetSysRoot(const std::string& root) { std::lock_guard<std::mutex> l(g_rootMutex); g_sysRoot = root; }
void SetDevRoot(const std::string& root) { std::lock_guard<std::mutex> l(g_rootMutex); g_devRoot = root; }

std::string ComDevicePath(const std::string& comName) {
    if (!StartsWithNoCase(comName, "COM")) return {};
    // A -1 here matches no range, because every range starts at 1 or above; "COM67" lies in 65..96
    // and gives ttyACM2.
    int n = WholeNumber(comName, 3);
    for (const auto& r : kTtyRanges)
        if (n >= r.firstCom && n < r.firstCom + kRangeSize)
            return DevRoot() + "/" + r.prefix + std::to_string(n - r.firstCom);
    return {};
}

std::string ComNameForTty(const std::string& ttyName) {
    // Longest prefix first: "ttyS" must not swallow other names.
    for (const auto& r : kTtyRanges) {
        std::string p = r.prefix;
        if (ttyName.compare(0, p.size(), p) != 0) continue;
        int k = WholeNumber(ttyName, p.size());
        if (k >= 0 && k < kRangeSize) return "COM" + std::to_string(r.firstCom + k);
    }
    return {};
}

bool IsUsbTtyName(const std::string& ttyName) {
    return ttyName.rfind("ttyUSB", 0) == 0 || ttyName.rfind("ttyACM", 0) == 0;
}

std::string LptDevicePath(const std::string& lptName) {
    if (lptName == "LPT1") return DevRoot() + "/lp0";
    if (lptName == "LPT2") return DevRoot() + "/lp1";
    return {};
}

std::string ResolveDeviceName(const std::string& name) {
    // Only a capital 'C' reaches the COM table, so "com3" goes to the USB interface lookup
    // instead.
    if (!name.empty() && name[0] == 'C') return ComDevicePath(name);
    if (name == "LPT1" || name == "LPT2") return LptDevicePath(name);
    return UsbInterfaceDevicePath(name);
}

}  // namespace platform
