// The port transport on a real pseudo-terminal: the serial set-up it makes on open, a line
// that stops taking bytes, and a device that goes away in the middle of a write or a read.
// The waits run on a fake clock; the descriptor underneath is real.
#include "printer/VorlaPrinter.h"

#include "platform/Asker.h"
#include "platform/Clock.h"
#include "platform/Roots.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

// A fake clock that runs an action once, at the first descriptor wait.
class HookClock : public platform::FakeClock {
public:
    int PollFd(int fd, short events, int ms) override {
        if (onPoll) std::exchange(onPoll, nullptr)();
        return FakeClock::PollFd(fd, events, ms);
    }
    std::function<void()> onPoll;
};

class TComOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        slave = ::ptsname(master);
        std::filesystem::create_symlink(slave, dev.File("ttyS2"));   // COM3
        previousRoot = platform::DevRoot();
        platform::SetDevRoot(dev.Path().string());
    }
    void TearDown() override {
        platform::SetDevRoot(previousRoot);
        CloseMaster();
    }
    void CloseMaster() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    // Writes until the line is full; returns how much it took.
    size_t FillLine(KVweb& com) {
        const std::string block(4096, 'f');
        size_t total = 0;
        for (int i = 0; i < 1000; ++i) {
            int n = com.Write(block.data(), static_cast<int>(block.size()));
            if (n != static_cast<int>(block.size())) break;
            total += static_cast<size_t>(n);
        }
        return total;
    }

    HookClock clock;
    platform::ScopedClock useClock{&clock};
    testsupport::TempDir dev;
    std::string previousRoot;
    std::string slave;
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
    int64_t before = clock.NowMs();
    int first = 0;
    // The first write that does not fit: given up silently after 10 s and ten 1 s pauses.
    while ((first = com.Write(block.data(), 4096)) == 4096) {
        com.FirstWriteSinceOpen = true;   // keep every write "the first" until the line is full
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(clock.NowMs() - before, 20000);

    // A later write asks; No ends it with what went (nothing).
    struct No : platform::Asker {
        bool AskYesNo(const std::string&, const std::string&) override { ++asked; return false; }
        int asked = 0;
    } no;
    platform::SetAsker(&no);
    com.FirstWriteSinceOpen = false;
    EXPECT_EQ(com.Write("abc", 3), 0);
    platform::SetAsker(nullptr);
    EXPECT_EQ(no.asked, 1);
}

TEST_F(TComOnPty, PullingTheCableEndsAPendingWriteAtOnce) {
    KVweb com;
    ASSERT_TRUE(com.OpenByName("COM3"));
    ASSERT_GT(FillLine(com), 0u);
    com.FirstWriteSinceOpen = false;
    clock.onPoll = [&] { CloseMaster(); };
    int64_t before = clock.NowMs();
    EXPECT_EQ(com.Write("more", 4), 0);
    EXPECT_EQ(clock.NowMs(), before);
    EXPECT_EQ(com.Write("more", 4), 0);
    char buffer[16];
    EXPECT_EQ(com.Read(buffer, 15), 0);
}

TEST_F(TComOnPty, ReadUntilEndsWhenTheDeviceGoesAwayMidRead) {
    VorlaPrinter printer;
    ASSERT_EQ(printer.OpenPortByName("COM3"), 1);
    ASSERT_EQ(::write(master, "Code Pa", 7), 7);
    clock.onPoll = [&] { CloseMaster(); };
    int64_t before = clock.NowMs();
    EXPECT_EQ(printer.ReadUntil(1000, "Code Page:"), "Code Pa");
    EXPECT_LE(clock.NowMs() - before, 1100);
}

}  // namespace
