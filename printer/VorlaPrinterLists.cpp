// The device lists of VorlaPrinter: USB printers, spooler queues, COM ports, network printers.
#include "printer/Discovery.h"
#include "printer/VorlaPrinter.h"

#include "platform/ComPorts.h"
#include "platform/Spooler.h"

#include <cstdio>

// Returns the text after "(" up to the first ')' in the whole name. For example, "USB Serial
// (COM3)" gives "COM3". The result is empty when the name has no "COM", no "(COM", or a ')' that
// comes before "(COM".
std::string ComEntryFromFriendlyName(const std::string& friendlyName) {
    if (friendlyName.find("COM") == std::string::npos) return {};
    size_t open = friendlyName.find("(COM");
    size_t close = friendlyName.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return friendlyName.substr(open + 1, close - open - 1);
}

std::vector<std::string> VorlaPrinter::GetUsbPrinterList() {
    std::vector<std::string> list;
    std::string text;
    for (bool found = Port.FindFirstUsb(text); found; found = Port.FindNextUsb(text)) list.push_back(text);
    return list;
}

std::vector<std::string> VorlaPrinter::GetDriverPrinterList(const std::string& filter) {
    std::vector<std::string> list;
    // Matching ignores case, and an empty filter keeps every queue.
    std::string wanted = ToUpperText(filter);
    for (const auto& name : platform::ListSpoolerQueues())
        if (wanted.empty() || ToUpperText(name).find(wanted) != std::string::npos) list.push_back(name);
    return list;
}

std::vector<std::string> VorlaPrinter::GetComPortList() {
    std::vector<platform::ComPortDevice> devices = platform::ListComPortDevices();
    std::vector<std::string> list;
    for (const auto& d : devices) {
        std::string entry = ComEntryFromFriendlyName(d.FriendlyName);
        if (!entry.empty()) list.push_back(entry);
    }
    // USB serial adapters: the entry equal to the adapter's port name is marked.
    for (const auto& d : devices) {
        // This runs only after the full list is built, so each entry equal to an adapter's ComName
        // gets " (USB)" once for every adapter that matches it.
        if (!d.UsbAdapter) continue;
        for (auto& entry : list)
            if (entry == d.ComName) entry += " (USB)";
    }
    return list;
}

std::string VorlaPrinter::GetUsbPortNumberText() {
    int n = Port.GetUsbPortNumber();
    if (n <= 0) return {};
    char buf[16];
    // The number is padded to at least three digits, so 7 gives "007". A zero or negative port
    // number gives empty text instead.
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

std::vector<std::string> VorlaPrinter::GetNetworkPrinterList() {
    std::vector<std::string> list;
    std::string address, port;
    for (bool found = Port.FindFirstNet(address, port); found; found = Port.FindNextNet(address, port))
        list.push_back(address + "," + port);
    return list;
}
