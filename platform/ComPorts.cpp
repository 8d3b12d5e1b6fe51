/*
 * Builds the list of serial ports that have hardware behind them. It walks the tty class folder
 * under SysRoot in name order and maps each tty to a COM name, skipping ttys without one. It drops
 * a tty without a device entry and a legacy port whose UART type is 0. It then sorts the rest by
 * COM number and gives each a friendly name ending in "(COMn)".
 */
#include "platform/ComPorts.h"

#include "platform/DirNames.h"
#include "platform/PortNames.h"
#include "platform/Roots.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace platform {

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A ttyS whose driver found no UART reports type 0; the port is a placeholder.
bool LegacyPortWithoutHardware(const std::string& ttyDir, const std::string& ttyName) {
    // Only ttyS ports are checked; an unreadable or unparsable type file keeps the port listed.
    if (ttyName.rfind("ttyS", 0) != 0) return false;
    std::ifstream in(ttyDir + "/type");
    int type = -1;
    if (!(in >> type)) return false;
    return type == 0;
}

int ComNumber(const std::string& comName) { return std::stoi(comName.substr(3)); }

}  // namespace

std::vector<ComPortDevice> ListComPortDevices() {
    std::vector<ComPortDevice> list;
    std::string classDir = SysRoot() + "/class/tty";
    for (const std::string& tty : ListDirNames(classDir)) {
        std::string com = ComNameForTty(tty);
        if (com.empty()) continue;
        std::string ttyDir = classDir + "/" + tty;
        if (!Exists(ttyDir + "/device") || LegacyPortWithoutHardware(ttyDir, tty)) continue;
        ComPortDevice d;
        d.TtyName = tty;
        d.ComName = com;
        d.UsbAdapter = IsUsbTtyName(tty);
        d.FriendlyName = std::string(d.UsbAdapter ? "USB Serial Port" : "Communications Port") + " (" + com + ")";
        list.push_back(std::move(d));
    }
    // Numeric order puts COM9 before COM33, which string order would reverse ('3' < '9').
    std::sort(list.begin(), list.end(), [](const ComPortDevice& a, const ComPortDevice& b) {
        return ComNumber(a.ComName) < ComNumber(b.ComName);
    });
    return list;
}

}  // namespace platform
