// The device layer on real pseudo-terminals: which names reach a device, the serial line set-up
// as the kernel reports it, non-blocking writes and reads, and a device that goes away.
#include "platform/PortDevice.h"

#include "platform/Roots.h"
#include "tests/support/PtyLine.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// A device folder whose ttyS0 ("COM1") is the slave of a fresh pseudo-terminal and whose lp0
// ("LPT1") is a plain file.
class PtyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(line.Ok());
        dev.Write("lp0", "");
        master = line.Master();
        slavePath = line.SlavePath();
    }
    void CloseMaster() { line.CloseMaster(); }
    termios SlaveTermios() {
        termios t{};
        int fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::tcgetattr(fd, &t), 0);
        ::close(fd);
        return t;
    }
    std::string ReadMaster() {
        std::string got;
        char b[4096];
        for (ssize_t n; (n = ::read(master, b, sizeof b)) > 0;) got.append(b, static_cast<size_t>(n));
        return got;
    }

    testsupport::PtyLine line{"ttyS0"};
    const testsupport::TempDir& dev = line.DeviceFolder();
    int master = -1;
    std::string slavePath;
};

TEST_F(PtyFixture, OnlyNamesInThePortTablesReachADevice) {
    EXPECT_NE(platform::OpenDeviceNode("COM1"), nullptr);
    EXPECT_NE(platform::OpenDeviceNode("LPT1"), nullptr);
    for (const std::string& name : std::vector<std::string>{"", "COM0", "COM2", "COM1 ", "COM1/../ttyS0", "LPT3", "lp0", "ttyS0",
                                   "/dev/null", "../ttyS0", "C:\\ttyS0", dev.File("ttyS0")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::OpenDeviceNode(name), nullptr);
    }
}

TEST_F(PtyFixture, SerialLineIsRaw8N1WithHardwareFlowControl) {
    auto port = platform::OpenDeviceNode("COM1");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->SetSerialLine(9600));
    termios t = SlaveTermios();
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(cfgetispeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(t.c_cflag & (CRTSCTS | CLOCAL | CREAD), static_cast<tcflag_t>(CRTSCTS | CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);

    ASSERT_TRUE(port->SetSerialLine(115200));
    t = SlaveTermios();
    EXPECT_EQ(cfgetospeed(&t), B115200);
    // A rate the line cannot take is refused and leaves the line as it was.
    EXPECT_FALSE(port->SetSerialLine(12345));
    t = SlaveTermios();
    EXPECT_EQ(cfgetospeed(&t), B115200);
}

TEST_F(PtyFixture, ADeviceThatIsNoSerialLineRefusesTheSetUp) {
    auto port = platform::OpenDeviceNode("LPT1");
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->SetSerialLine(9600));
}

TEST_F(PtyFixture, BytesPassUnchangedBothWays) {
    auto port = platform::OpenDeviceNode("COM1");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->SetSerialLine(9600));
    const std::string bytes("\r\n~B\r\n\x00\xff\x11\x13", 10);
    platform::IoResult w = port->Write(bytes.data(), bytes.size());
    EXPECT_EQ(w.Status, platform::IoStatus::Done);
    EXPECT_EQ(w.Count, 10);
    EXPECT_EQ(ReadMaster(), bytes);

    char buffer[16];
    EXPECT_EQ(port->Read(buffer, sizeof buffer).Status, platform::IoStatus::WouldBlock);
    ASSERT_EQ(::write(master, "OK\r\n", 4), 4);
    EXPECT_EQ(port->Wait(platform::WaitReadable, 5000), platform::WaitReadable);
    platform::IoResult r = port->Read(buffer, sizeof buffer);
    EXPECT_EQ(r.Status, platform::IoStatus::Done);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(r.Count)), "OK\r\n");
}

TEST_F(PtyFixture, AFullLineWouldBlockAndWritableOnceDrained) {
    auto port = platform::OpenDeviceNode("COM1");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->SetSerialLine(9600));
    const std::string block(4096, 'x');
    platform::IoResult w;
    size_t total = 0;
    for (int i = 0; i < 1000; ++i) {
        w = port->Write(block.data(), block.size());
        if (w.Status != platform::IoStatus::Done) break;
        total += static_cast<size_t>(w.Count);
    }
    ASSERT_EQ(w.Status, platform::IoStatus::WouldBlock);
    EXPECT_EQ(w.Error, platform::ErrorWouldBlock());
    // Everything that was taken arrives, unchanged in length, and the line is writable again.
    size_t drained = 0;
    for (int i = 0; i < 500 && drained < total; ++i) {
        pollfd p{master, POLLIN, 0};
        ::poll(&p, 1, 10);
        drained += ReadMaster().size();
    }
    EXPECT_EQ(drained, total);
    EXPECT_EQ(port->Wait(platform::WaitWritable, 5000), platform::WaitWritable);
}

// What the writes handed to the line since its open is counted, as the close's wait depends
// on it (a line that took bytes is a printer that may hold off for a while): every byte a
// write moved, nothing for a write that found the line full; a new open counts from zero.
TEST_F(PtyFixture, TheLineCountsTheBytesItsWritesHandedOver) {
    auto port = platform::OpenDeviceNode("COM1");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->SetSerialLine(9600));
    long total = 0;
    platform::IoResult w = port->Write("\r\n~B\r\n", 6);
    ASSERT_EQ(w.Status, platform::IoStatus::Done);
    total += w.Count;
    const std::string block(4096, 'x');
    for (int i = 0; i < 1000; ++i) {
        w = port->Write(block.data(), block.size());
        if (w.Status != platform::IoStatus::Done) break;
        total += w.Count;
    }
    ASSERT_EQ(w.Status, platform::IoStatus::WouldBlock);
    ASSERT_GT(total, 4096);
    platform::OutputQueue* queue = port->Output();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->WrittenSinceOpen(), total);
    port.reset();

    ReadMaster();
    auto again = platform::OpenDeviceNode("COM1");
    ASSERT_NE(again, nullptr);
    platform::OutputQueue* fresh = again->Output();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->WrittenSinceOpen(), 0);
}

// A close that discards (the user left the exchange) throws away what the line still holds,
// whatever size it reports: a pseudo-terminal reports nothing queued while it holds what was
// written. Only what the far end's own line buffer (4 KB) took before the close may arrive.
// A close of an exchange that ended by itself lets every byte through.
TEST_F(PtyFixture, ALeftCloseDiscardsWhatTheLineHoldsWhateverItReports) {
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "ended by itself");
        auto port = platform::OpenDeviceNode("COM1");
        ASSERT_NE(port, nullptr);
        ASSERT_TRUE(port->SetSerialLine(9600));
        const std::string block(4096, 'x');
        size_t written = 0;
        for (platform::IoResult w; (w = port->Write(block.data(), block.size())).Status == platform::IoStatus::Done;)
            written += static_cast<size_t>(w.Count);
        ASSERT_GT(written, 2u * 4096);
        const std::atomic<bool> leave{left};
        platform::ClosePortDevice(port, &leave);

        // The slave is closed: the master reads what reached it, then EIO.
        size_t arrived = 0;
        char b[4096];
        for (ssize_t n; (n = ::read(master, b, sizeof b)) != 0;) {
            if (n > 0) {
                arrived += static_cast<size_t>(n);
            } else if (errno == EAGAIN) {
                pollfd p{master, POLLIN, 0};
                ::poll(&p, 1, -1);
            } else {
                break;
            }
        }
        if (left) {
            EXPECT_LE(arrived, 4096u) << "of " << written;
        } else {
            EXPECT_EQ(arrived, written);
        }
    }
}

TEST_F(PtyFixture, AVanishedDeviceFailsEveryCallAtOnce) {
    auto port = platform::OpenDeviceNode("COM1");
    ASSERT_NE(port, nullptr);
    CloseMaster();
    EXPECT_EQ(port->Wait(platform::WaitReadable, 60000), platform::WaitHangup);
    EXPECT_EQ(port->Wait(platform::WaitWritable, 60000), platform::WaitHangup);
    char buffer[8];
    EXPECT_EQ(port->Read(buffer, sizeof buffer).Status, platform::IoStatus::Gone);
    EXPECT_EQ(port->Write("abc", 3).Status, platform::IoStatus::Gone);
}

TEST_F(PtyFixture, WaitsUseTheInstalledClock) {
    auto port = platform::OpenDeviceNode("COM1");
    ASSERT_NE(port, nullptr);
    testsupport::TestClock clock;
    int64_t before = clock.NowMs();
    EXPECT_EQ(port->Wait(platform::WaitReadable, 900), 0);
    EXPECT_EQ(clock.NowMs() - before, 900);
}

TEST(PortOpener, AnInstalledOpenerSeesEveryNameAndCanBeRemoved) {
    std::vector<std::string> seen;
    platform::PortOpener previous = platform::SetPortOpener([&](const std::string& name) {
        seen.push_back(name);
        return std::unique_ptr<platform::PortDevice>();
    });
    EXPECT_EQ(platform::OpenPortDevice("COM7"), nullptr);
    EXPECT_EQ(platform::OpenPortDevice("LPT2"), nullptr);
    platform::SetPortOpener(std::move(previous));
    EXPECT_EQ(platform::OpenPortDevice("COM7"), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"COM7", "LPT2"}));
}

}  // namespace
