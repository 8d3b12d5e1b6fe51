// TCom's USB members: the USB printer interfaces as the device registry presents them, the
// USB printer text (description, '#', serial), opening by it and the USB port number.
#include "printer/TCom.h"

#include "platform/UsbPrinters.h"

#include <atomic>
#include <cctype>
#include <mutex>

namespace {

// Guards g_usbSerial, which every TCom object shares.
std::mutex g_serialMutex;
std::string g_usbSerial;                 // serial of the last ExtractUsbSerial
// Only a successful find moves it, so FindNextUsb resumes after the last printer found, whichever
// TCom object found it.
std::atomic<int> g_usbFindCursor{0};     // key index after the last printer found

constexpr size_t kUsbTextMax = 49;
// The finds skip interfaces whose serial ends with this.
constexpr char kComposite[] = "&0001";

using Interfaces = std::vector<platform::UsbPrinterInterface>;

std::string PathOf(const platform::UsbPrinterInterface& it) { return "\\\\?\\" + it.KeyName.substr(4); }

// Present instance values as the driver lists them ("USB\VID_..&PID_..\serial").
std::vector<std::string> InstanceValues(const Interfaces& list) {
    std::vector<std::string> values;
    for (const auto& it : list) values.push_back(it.Instance);
    return values;
}

// Up to three '\' of an instance value become '#': "USB#VID_..&PID_..#serial".
std::string InstanceEntry(std::string value) {
    // Example: USB\VID_1&PID_2\A1 becomes USB#VID_1&PID_2#A1; a fourth '\' stays.
    size_t from = 0;
    for (int round = 0; round < 3; ++round) {
        size_t slash = value.find('\\', from);
        if (slash == std::string::npos) break;
        value[slash] = '#';
        from = slash + 1;
    }
    return value;
}

// Case-insensitive: true when any entry, upper-cased, occurs anywhere in the upper-cased path; an
// empty entry matches every path.
bool Present(const std::string& path, const std::vector<std::string>& entries) {
    std::string upper = ToUpperText(path);
    for (const auto& e : entries)
        if (upper.find(ToUpperText(e)) != std::string::npos) return true;
    return false;
}

// The text between the path's second and third '#'; false when there is none.
bool SerialOfPath(const std::string& path, std::string& serial) {
    serial.clear();
    size_t first = path.find('#');
    if (first == std::string::npos || first + 1 >= path.size()) return false;
    size_t second = path.find('#', first + 1);
    if (second == std::string::npos || second + 1 >= path.size()) return false;
    size_t third = path.find('#', second + 1);
    if (third == std::string::npos) return false;
    serial = path.substr(second + 1, third - second - 1);
    return true;
}

// The text after the first '#' of a USB printer text; empty when there is none.
std::string AfterFirstHash(const std::string& text) {
    size_t hash = text.find('#');
    return hash == std::string::npos ? std::string() : text.substr(hash + 1);
}

bool MatchesInstance(const std::string& usbText, const std::vector<std::string>& values) {
    // Example: Model#A1 seeks A1; Model#X#A1#Y seeks X\A1. The search is case-sensitive, unlike
    // Present.
    std::string wanted = AfterFirstHash(usbText);
    size_t hash = wanted.find('#');
    if (hash != std::string::npos) {
        wanted[hash] = '\\';
        size_t next = wanted.find('#', hash + 1);
        if (next != std::string::npos) wanted.resize(next);
    }
    for (const auto& v : values)
        if (v.find(wanted) != std::string::npos) return true;
    return false;
}

void SetUsbSerial(const std::string& serial) {
    std::lock_guard<std::mutex> lock(g_serialMutex);
    g_usbSerial = serial;
}

}  // namespace

std::string ToUpperText(const std::string& text) {
    std::string upper = text;
    // Each byte goes through unsigned char so std::toupper is not handed a negative value.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string GetUsbSerial() {
    std::lock_guard<std::mutex> lock(g_serialMutex);
    return g_usbSerial;
}

// Each USB member here reads the interface list afresh on every call.
int TCom::CountUsbInterfaceKeys() { return static_cast<int>(platform::ListUsbPrinterInterfaces().size()); }

bool TCom::GetUsbInterfacePath(std::string& path, int index) {
    Interfaces list = platform::ListUsbPrinterInterfaces();
    if (index < 0 || index >= static_cast<int>(list.size())) return false;
    path = PathOf(list[index]);
    return true;
}

bool TCom::GetUsbInterface(std::string& path, std::string& description, int index) {
    path.clear();
    description.clear();
    Interfaces list = platform::ListUsbPrinterInterfaces();
    if (index < 0 || index >= static_cast<int>(list.size())) return false;
    path = PathOf(list[index]);
    description = list[index].Description;
    return true;
}

std::vector<std::string> TCom::ListUsbPrintInstances() {
    std::vector<std::string> entries;
    for (const auto& v : InstanceValues(platform::ListUsbPrinterInterfaces())) entries.push_back(InstanceEntry(v));
    return entries;
}

bool TCom::IsPresentUsbInterface(const std::string& path, const std::vector<std::string>& instances) {
    return Present(path, instances);
}

bool TCom::ExtractUsbSerial(const std::string& path) {
    std::string serial;
    bool ok = SerialOfPath(path, serial);
    // The process-wide serial is overwritten even when the parse fails, then with an empty text.
    SetUsbSerial(serial);
    return ok;
}

bool TCom::MatchesUsbPrintInstance(const std::string& usbText) {
    return MatchesInstance(usbText, InstanceValues(platform::ListUsbPrinterInterfaces()));
}

namespace {

// Steps 2-6 of the finds, over one reading of the interfaces, from key index `from`.
bool FindUsbFrom(TCom& com, int from, std::string& usbText) {
    // All indices refer to this one snapshot; the loop stops at the smaller of its size and the
    // count last stored in UsbInterfaceCount.
    Interfaces list = platform::ListUsbPrinterInterfaces();
    std::vector<std::string> values = InstanceValues(list);
    std::vector<std::string> entries;
    for (const auto& v : values) entries.push_back(InstanceEntry(v));
    for (int index = std::max(from, 0); index < com.UsbInterfaceCount; ++index) {
        if (index >= static_cast<int>(list.size())) break;
        std::string path = PathOf(list[index]);
        std::string serial;
        if (!Present(path, entries) || !SerialOfPath(path, serial)) continue;
        // Set before the composite check, so a skipped composite interface still leaves its serial
        // as the process-wide one.
        SetUsbSerial(serial);
        if (EndsWith(serial, kComposite)) continue;
        // Example: description P and serial A1 give P#A1; texts over 49 characters are cut, which
        // can shorten the serial MatchesInstance then seeks.
        std::string text = list[index].Description + "#" + serial;
        if (text.size() > kUsbTextMax) text.resize(kUsbTextMax);
        if (MatchesInstance(text, values)) {
            usbText = text;
            // Only success moves the cursor; after a failed FindNextUsb, later calls scan the same
            // tail again.
            g_usbFindCursor = index + 1;
            return true;
        }
    }
    return false;
}

}  // namespace

// Refreshes UsbInterfaceCount before scanning from index 0; the cursor is not reset, only
// overwritten by the next success.
bool TCom::FindFirstUsb(std::string& usbText) {
    UsbInterfaceCount = CountUsbInterfaceKeys();
    return FindUsbFrom(*this, 0, usbText);
}

bool TCom::FindNextUsb(std::string& usbText) { return FindUsbFrom(*this, g_usbFindCursor, usbText); }

bool TCom::OpenUsbBySerial(const std::string& usbText) {
    // The wanted serial is everything after the first '#', including any further '#'.
    std::string wanted = AfterFirstHash(usbText);
    Interfaces list = platform::ListUsbPrinterInterfaces();
    UsbInterfaceCount = static_cast<int>(list.size());
    std::vector<std::string> entries;
    for (const auto& v : InstanceValues(list)) entries.push_back(InstanceEntry(v));
    std::string chosen;
    // Exact, case-sensitive comparison with the serial of each present path; the first match in
    // list order wins.
    for (const auto& it : list) {
        std::string path = PathOf(it);
        std::string serial;
        if (Present(path, entries) && SerialOfPath(path, serial) && serial == wanted) {
            chosen = path;
            break;
        }
    }
    // The shared serial changes only when an interface matched, even if the open then fails.
    if (!chosen.empty()) SetUsbSerial(wanted);
    if (chosen.empty()) return false;
    if (!OpenByName(chosen)) return false;
    // ReadUsbPortNumber rewrites chosen in place, so it runs after the open has used the path.
    UsbPortNumber = ReadUsbPortNumber(chosen);
    return true;
}

int TCom::ReadUsbPortNumber(std::string& path) {
    if (path.size() < 4) return 0;
    path[0] = '#';
    path[1] = '#';
    path[3] = '#';
    for (const auto& it : platform::ListUsbPrinterInterfaces())
        if (it.KeyName == path) return it.PortNumber;
    return 0;
}
