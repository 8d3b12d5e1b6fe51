// The hot-plug monitor's descriptor: readable exactly while injected notices wait, and the
// notices come out in order.
#include "platform/UsbHotplug.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <thread>

namespace {

// Polls with a zero timeout, so it reports only what is ready at this moment and never blocks.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(UsbHotplug, InjectedNoticesWakeTheDescriptorAndComeOutInOrder) {
    // With false the monitor is expected not to listen, yet Fd() must still be a valid descriptor,
    // so only injected notices can make it readable.
    platform::UsbHotplug hotplug(false);
    ASSERT_GE(hotplug.Fd(), 0);
    EXPECT_FALSE(hotplug.Listening());
    EXPECT_FALSE(Readable(hotplug.Fd()));

    std::thread worker([&] {
        hotplug.Inject({"add", "/sys/devices/x/usbmisc/lp0", "/dev/usb/lp0"});
        hotplug.Inject({"remove", "/sys/devices/x/usbmisc/lp0", ""});
    });
    worker.join();
    EXPECT_TRUE(Readable(hotplug.Fd()));

    platform::UsbNotice n;
    ASSERT_TRUE(hotplug.ReadNotice(n));
    EXPECT_EQ(n.Action, "add");
    EXPECT_EQ(n.DevNode, "/dev/usb/lp0");
    // With one of two notices still queued the descriptor stays readable; only after the second is
    // read does it go quiet and ReadNotice return false.
    EXPECT_TRUE(Readable(hotplug.Fd()));
    ASSERT_TRUE(hotplug.ReadNotice(n));
    EXPECT_EQ(n.Action, "remove");
    EXPECT_EQ(n.SysPath, "/sys/devices/x/usbmisc/lp0");
    EXPECT_FALSE(Readable(hotplug.Fd()));
    EXPECT_FALSE(hotplug.ReadNotice(n));
}

}  // namespace
