#pragma once
// Serial ports that really exist, described the way the printer link reads the Windows device
// list: a friendly name ending in "(COMn)" per device, and the port names of USB serial
// adapters (which the COM list marks " (USB)").
//
// Linux facts behind it:
//   - a port exists when <SysRoot>/class/tty/<tty>/device exists (the tty has hardware behind
//     it); legacy ttyS ports whose "type" attribute is 0 (no UART found) are left out;
//   - the name is the fixed table of platform/PortNames (ttyS0 -> COM1, ttyUSB0 -> COM33,
//     ttyACM0 -> COM65); ttys outside the table are not listed;
//   - ttyUSB* and ttyACM* are USB serial adapters: friendly name "USB Serial Port (COMn)" and
//     listed among the adapters; the others are "Communications Port (COMn)";
//   - the order is by COM number, so it does not depend on directory order.
#include <string>
#include <vector>

namespace platform {

struct ComPortDevice {
    std::string TtyName;        // "ttyUSB0"
    std::string ComName;        // "COM33"
    std::string FriendlyName;   // "USB Serial Port (COM33)"
    bool UsbAdapter = false;
};

std::vector<ComPortDevice> ListComPortDevices();

}  // namespace platform
