/*
 * Merges udev "usbmisc" device events and notices queued by Inject behind one epoll descriptor
 * that callers poll through Fd. An eventfd registered in that epoll set keeps it readable while
 * injected notices wait. The udev monitor socket is added beside it only when withUdev is true and
 * the monitor could be set up. ReadNotice hands out queued notices before asking the monitor, and
 * clears the eventfd once the queue runs empty.
 */
#include "platform/UsbHotplug.h"

#include <cstdint>
#include <libudev.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {

void Watch(int epollFd, int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
}

// libudev getters can return null, for example the device node of a removed device, and that
// becomes an empty string.
std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

UsbHotplug::UsbHotplug(bool withUdev) {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    eventFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without both descriptors nothing can be polled, so both are closed, Fd() reports -1 and udev
    // is never opened.
    if (epollFd_ < 0 || eventFd_ < 0) {
        if (epollFd_ >= 0) close(epollFd_);
        if (eventFd_ >= 0) close(eventFd_);
        epollFd_ = eventFd_ = -1;
        return;
    }
    Watch(epollFd_, eventFd_);
    if (!withUdev) return;
    udev_ = udev_new();
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // A monitor that cannot filter or start receiving is dropped, so Listening() stays false while
    // injection still works.
    if (monitor_ &&
        (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usbmisc", nullptr) < 0 ||
         udev_monitor_enable_receiving(monitor_) < 0)) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    if (monitor_) Watch(epollFd_, udev_monitor_get_fd(monitor_));
}

UsbHotplug::~UsbHotplug() {
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
    if (epollFd_ >= 0) close(epollFd_);
    if (eventFd_ >= 0) close(eventFd_);
}

bool UsbHotplug::ReadNotice(UsbNotice& notice) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!injected_.empty()) {
            notice = std::move(injected_.front());
            injected_.pop_front();
            // The eventfd counter is cleared only when the queue empties, so the epoll descriptor
            // stays readable while more notices are waiting.
            if (injected_.empty()) {
                uint64_t count;
                while (read(eventFd_, &count, sizeof count) > 0) {
                }
            }
            return true;
        }
    }
    if (!monitor_) return false;
    udev_device* dev = udev_monitor_receive_device(monitor_);
    if (!dev) return false;
    notice.Action = Text(udev_device_get_action(dev));
    notice.SysPath = Text(udev_device_get_syspath(dev));
    notice.DevNode = Text(udev_device_get_devnode(dev));
    udev_device_unref(dev);
    return true;
}

void UsbHotplug::Inject(const UsbNotice& notice) {
    std::lock_guard<std::mutex> lock(mutex_);
    injected_.push_back(notice);
    if (eventFd_ >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(eventFd_, &one, sizeof one);
    }
}

}  // namespace platform
