#include "platform/PortNames.h"

namespace platform {

// USB printer class devices are not enumerated yet: no interface path maps to a device.
std::string UsbInterfaceDevicePath(const std::string&) { return {}; }

}  // namespace platform
