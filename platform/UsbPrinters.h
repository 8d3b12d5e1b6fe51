#pragma once
// USB printer class devices (sysfs <SysRoot>/class/usbmisc/lp*, nodes <DevRoot>/usb/lpN),
// presented the way the printer link expects the Windows device registry to look:
//
//   key name        ##?#USB#VID_7A2C&PID_0001#<serial>#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}
//   interface path  \\?\USB#VID_7A2C&PID_0001#<serial>#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}
//   instance        USB\VID_7A2C&PID_0001\<serial>
//   description     the device's product string ("Port Description")
//   port number     N + 1 for /dev/usb/lpN (so lp0 shows as USB001)
//
// Vendor and product ids are upper-case hex. A serial that is missing, empty, or holds '#',
// '\' or a control character is replaced by a stand-in derived from the USB port the device
// sits in, so it stays the same while the printer stays plugged into that port.
#include <string>
#include <vector>

namespace platform {

// The printer interface class the key names and paths carry.
extern const char* const kUsbPrinterClassGuid;   // "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}"

struct UsbPrinterInterface {
    std::string KeyName;        // "##?#USB#VID_....&PID_....#<serial>#{guid}"
    std::string InterfacePath;  // "\\?\USB#VID_....&PID_....#<serial>#{guid}"
    std::string Description;    // never empty, holds no '#', never begins with "CO"
    std::string Instance;       // "USB\VID_....&PID_....\<serial>"
    std::string DeviceNode;     // <DevRoot>/usb/lpN
    int PortNumber = 0;         // N + 1
    std::string SysPath;        // canonical sysfs path of the usbmisc lpN device
};

// Every USB printer class device present now, sorted by key name.
std::vector<UsbPrinterInterface> ListUsbPrinterInterfaces();

// Description of the interface whose key name (interface path with '\' turned into '#') is
// given; also answers for a device that has gone since it was last listed or looked up.
// Empty when the interface was never seen.
std::string UsbPrinterDescriptionForKey(const std::string& keyName);

// For hot-plug notices: the interface path and description of a udev device, given by its
// sysfs path (the usbmisc lpN device, or the USB interface or device above it). On arrival
// the attributes are read from sysfs and remembered; on removal, when sysfs has nothing left,
// the remembered values are returned. False when the device is no USB printer seen here.
bool UsbPrinterForSysPath(const std::string& sysPath, std::string& interfacePath, std::string& description);

}  // namespace platform
