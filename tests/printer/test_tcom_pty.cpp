// The port transport on a real pseudo-terminal: the serial set-up it makes on open, a line
// that stops taking bytes, and a device that goes away in the middle of a write or a read.
// The waits run on a fake clock; the descriptor underneath is real.
#include "printer/VorlaPrinter.h"

#include "platform/Asker.h"
#include "platform/Roots.h"
#include "tests/support/PtyLine.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

class TComOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(line.Ok());
        master = line.Master();
    }
    void CloseMaster() { line.CloseMaster(); }
    // Runs an action once, at the first descriptor wait.
    void AtFirstPoll(std::function<void()> action) {
        clock.OnPoll([this, action](int, short, int) {
            clock.OnPoll(nullptr);
            action();
        });
    }
    testsupport::TestClock clock;
    testsupport::PtyLine line{"ttyS2"};   // COM3
    int master = -1;
};

TEST_F(TComOnPty, OpeningASerialNameSetsUpTheLine) {
    VorlaPrinter printer;
    ASSERT_EQ(printer.OpenPortByName("COM3"), 1);
    EXPECT_EQ(printer.Port.IsSerial, 1);
    termios t{};
    ASSERT_EQ(::tcgetattr(master, &t), 0);   // a pty master reports its slave's settings
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8 | CRTSCTS));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(t.c_lflag & ICANON, 0u);
    ASSERT_EQ(printer.SetBaudRate(57600), 1);
    ASSERT_EQ(::tcgetattr(master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B57600);
}

TEST_F(TComOnPty, AFullLineFailsTheFirstWriteAfterTheWaitsAndAsksAfterThat) {
    KVweb com;
    ASSERT_TRUE(com.OpenByName("COM3"));
    const std::string block(4096, 'x');
    // Nothing reads the line, so it fills. The first write that does not fit is given up
    // silently after 10 s and ten 1 s pauses (the kernel may still move a few bytes on, which
    // starts the wait again).
    int result = 0;
    int64_t waited = 0;
    for (int i = 0; i < 1000; ++i) {
        com.FirstWriteSinceOpen = true;   // every write counts as the first after the open
        int64_t before = clock.NowMs();
        result = com.Write(block.data(), 4096);
        waited = clock.NowMs() - before;
        if (result != 4096) break;
    }
    EXPECT_EQ(result, 0);
    EXPECT_GE(waited, 20000);

    // Later writes ask; No ends the write with what went.
    struct No : platform::Asker {
        bool AskYesNo(const std::string&, const std::string&) override { ++asked; return false; }
        int asked = 0;
    } no;
    platform::SetAsker(&no);
    for (int i = 0; i < 1000 && no.asked == 0; ++i) {
        com.FirstWriteSinceOpen = false;
        result = com.Write("abc", 3);
    }
    platform::SetAsker(nullptr);
    EXPECT_EQ(no.asked, 1);
    EXPECT_LT(result, 3);
}

TEST_F(TComOnPty, PullingTheCableEndsAPendingWriteAtOnce) {
    KVweb com;
    ASSERT_TRUE(com.OpenByName("COM3"));
    com.FirstWriteSinceOpen = false;
    AtFirstPoll([&] { CloseMaster(); });
    // More than a pty holds, so the write is pending when the cable goes.
    const std::string big(1 << 20, 'b');
    int64_t before = clock.NowMs();
    EXPECT_EQ(com.Write(big.data(), static_cast<int>(big.size())), 0);
    EXPECT_EQ(clock.NowMs(), before);
    EXPECT_EQ(com.Write("more", 4), 0);
    char buffer[16];
    EXPECT_EQ(com.Read(buffer, 15), 0);
}

TEST_F(TComOnPty, ReadUntilEndsWhenTheDeviceGoesAwayMidRead) {
    VorlaPrinter printer;
    ASSERT_EQ(printer.OpenPortByName("COM3"), 1);
    ASSERT_EQ(::write(master, "Code Pa", 7), 7);
    {   // wait until the bytes have crossed to the host's side
        int peek = ::open(line.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        pollfd p{peek, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        ::close(peek);
    }
    AtFirstPoll([&] { CloseMaster(); });
    int64_t before = clock.NowMs();
    EXPECT_EQ(printer.ReadUntil(1000, "Code Page:"), "Code Pa");
    EXPECT_LE(clock.NowMs() - before, 1100);
}

}  // namespace
