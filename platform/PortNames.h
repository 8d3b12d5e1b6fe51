#pragma once
// The Windows-shaped port names the printer logic uses, and the Linux devices behind them.
//
//   COM1..COM32   /dev/ttyS0..ttyS31
//   COM33..COM64  /dev/ttyUSB0..ttyUSB31   (USB serial adapters, listed as "COMn (USB)")
//   COM65..COM96  /dev/ttyACM0..ttyACM31   (USB modems and CDC adapters, listed as "COMn (USB)")
//   LPT1, LPT2    /dev/lp0, /dev/lp1
//   \\?\usb#vid_....#serial#{28d78fad-...}  a USB printer class device /dev/usb/lpN
//
// Names are only ever mapped through these tables; nothing else is opened as a path.
#include <string>

namespace platform {

// Device node for a serial port name ("COM5", case-insensitive "COM" and digits only); empty
// when the name is not in the table.
std::string ComDevicePath(const std::string& comName);
// "COMn" for a tty name ("ttyUSB0" -> "COM33"); empty for ttys outside the table.
std::string ComNameForTty(const std::string& ttyName);
// True for the tty kinds that are USB serial adapters (ttyUSB*, ttyACM*).
bool IsUsbTtyName(const std::string& ttyName);
// Device node for "LPT1"/"LPT2"; empty otherwise.
std::string LptDevicePath(const std::string& lptName);
// Device node for a USB printer interface path as listed by the USB printer enumeration;
// empty when no present device has that path.
std::string UsbInterfaceDevicePath(const std::string& interfacePath);

// Any name the printer link opens by name: a serial name (first letter 'C'), "LPT1"/"LPT2"
// or a USB interface path. Empty when the name maps to nothing.
std::string ResolveDeviceName(const std::string& name);

}  // namespace platform
