#pragma once
// Plug-in and removal notices for USB printer class devices (udev subsystem "usbmisc"),
// delivered through one pollable descriptor so the GUI can watch it in its event loop.
// Tests inject notices through the same descriptor without udev.
#include <deque>
#include <mutex>
#include <string>

struct udev;
struct udev_monitor;

namespace platform {

struct UsbNotice {
    std::string Action;   // "add" or "remove" (other udev actions are passed on as they come)
    std::string SysPath;  // the device's sysfs path, e.g. /sys/devices/.../usbmisc/lp0
    std::string DevNode;  // e.g. /dev/usb/lp0; may be empty on removal
};

class UsbHotplug {
public:
    // withUdev false: injected notices only (tests).
    explicit UsbHotplug(bool withUdev = true);
    ~UsbHotplug();
    UsbHotplug(const UsbHotplug&) = delete;
    UsbHotplug& operator=(const UsbHotplug&) = delete;

    // True when the udev monitor is listening (always false without udev).
    bool Listening() const { return monitor_ != nullptr; }
    // Readable whenever a notice is waiting; -1 when nothing could be set up.
    int Fd() const { return epollFd_; }
    // Takes one waiting notice; false when none is waiting. Never blocks.
    bool ReadNotice(UsbNotice& notice);
    // Queues a notice as if udev had sent it; safe from any thread.
    void Inject(const UsbNotice& notice);

private:
    ::udev* udev_ = nullptr;
    ::udev_monitor* monitor_ = nullptr;
    int epollFd_ = -1;
    int eventFd_ = -1;
    std::mutex mutex_;
    std::deque<UsbNotice> injected_;
};

}  // namespace platform
