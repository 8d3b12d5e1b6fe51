// The test clock and the printer simulator timed on it, driven over plain descriptors: every
// other test that moves time relies on these guarantees.
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using testsupport::ClockPeer;
using testsupport::PrinterSimulator;
using testsupport::Reply;
using testsupport::TestClock;

namespace {

bool ReadableNow(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

std::string ReadNow(int fd) {
    char b[256];
    const ssize_t n = ::recv(fd, b, sizeof b, MSG_DONTWAIT);
    if (n > 0) return std::string(b, static_cast<size_t>(n));
    const ssize_t m = ::read(fd, b, sizeof b);   // a pty is no socket
    return m > 0 ? std::string(b, static_cast<size_t>(m)) : std::string();
}

}  // namespace

// A reply's pieces reach the host exactly at their times on the clock, over a pty and over
// TCP: not before, and a descriptor wait ends at the piece's time, not at the end of the wait.
TEST(TestClock, SimulatorPiecesArriveAtTheirTimesOnTheClock) {
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "tcp" : "pty");
        TestClock clock;
        PrinterSimulator sim;
        clock.Connect(sim);
        sim.ClearRules();
        sim.OnLine("Q", Reply::Chunks({"first", "second"}, 300, 100));
        int fd = -1;
        if (tcp) {
            fd = testsupport::ConnectLoopback(sim.StartTcp());
        } else {
            const std::string slave = sim.StartPty();
            fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        }
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "Q\n", 2), 2);

        const int64_t t0 = clock.NowMs();   // the question is in, its answer scheduled
        EXPECT_FALSE(ReadableNow(fd)) << "nothing is due yet";
        EXPECT_TRUE(clock.PollFd(fd, POLLIN, 1000) & POLLIN);
        EXPECT_EQ(clock.Time() - t0, 100);
        EXPECT_EQ(ReadNow(fd), "first");
        EXPECT_EQ(clock.PollFd(fd, POLLIN, 299), 0);
        EXPECT_EQ(clock.Time() - t0, 399);
        EXPECT_FALSE(ReadableNow(fd));
        EXPECT_TRUE(clock.PollFd(fd, POLLIN, 1000) & POLLIN);
        EXPECT_EQ(clock.Time() - t0, 400);
        EXPECT_EQ(ReadNow(fd), "second");
        EXPECT_EQ(sim.NextDueMs(), ClockPeer::kNothingDue);
        ::close(fd);
    }
}

// A search answer due 2000 ms after the question is in the asker's socket when a pause of the
// asker's reaches that time, and not a millisecond earlier; bytes sent unasked are in place as
// soon as the host looks at the time.
TEST(TestClock, SearchAnswersAndUnaskedBytesAreInPlaceWhenDue) {
    TestClock clock;
    PrinterSimulator sim;
    clock.Connect(sim);
    sim.SetSearchAnswer(testsupport::SearchAnswer{}, 2000);
    const int udp = sim.StartUdp();
    ASSERT_NE(udp, 0);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(udp));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string question = PrinterSimulator::kSearchQuestion;
    ASSERT_EQ(::sendto(fd, question.data(), question.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(question.size()));
    clock.SleepMs(1999);
    EXPECT_FALSE(ReadableNow(fd));
    clock.SleepMs(1);
    EXPECT_TRUE(ReadableNow(fd));
    ::close(fd);

    const int tcp = testsupport::ConnectLoopback(sim.StartTcp());
    ASSERT_GE(tcp, 0);
    ASSERT_TRUE(sim.WaitForConnections(1));
    sim.Send("unasked");
    clock.NowMs();
    EXPECT_EQ(ReadNow(tcp), "unasked");
    ::close(tcp);
}

// A printer that stops reading does not hold the clock up: a stalled send's waits run out on
// the clock while the simulator keeps what it has.
TEST(TestClock, AHeldPrinterLetsTheClockMoveOn) {
    TestClock clock;
    PrinterSimulator sim;
    clock.Connect(sim);
    sim.SetTcpReceiveBuffer(4096);
    const int fd = testsupport::ConnectLoopback(sim.StartTcp());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sim.WaitForConnections(1));
    sim.HoldInput(true);
    const std::string block(64 * 1024, 'x');
    while (::send(fd, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {}
    const int64_t before = clock.NowMs();
    EXPECT_EQ(clock.PollFd(fd, POLLOUT, 5000) & POLLOUT, 0);
    EXPECT_EQ(clock.Time() - before, 5000);
    ::close(fd);
}

// Actions run once time reaches them, on the thread that moves it; hooks run before each wait;
// the record keeps every wait with what it found; the previous clock comes back at the end.
TEST(TestClock, ActionsHooksAndTheRecordOfWaits) {
    platform::Clock* before = &platform::GetClock();
    {
        TestClock clock;
        EXPECT_EQ(&platform::GetClock(), &clock);
        EXPECT_EQ(platform::NowMs(), TestClock::kStartMs);
        std::vector<std::string> events;
        clock.At(TestClock::kStartMs + 150, [&] { events.push_back("at " + std::to_string(clock.Time())); });
        clock.OnSleep([&](int ms) { events.push_back("sleep " + std::to_string(ms)); });
        clock.OnPoll([&](int, short, int ms) { events.push_back("poll " + std::to_string(ms)); });
        platform::SleepMs(100);
        platform::SleepMs(100);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        EXPECT_EQ(platform::PollFd(pipeFds[0], POLLIN, 40), 0);
        ASSERT_EQ(::write(pipeFds[1], "x", 1), 1);
        EXPECT_TRUE(platform::PollFd(pipeFds[0], POLLIN, 40) & POLLIN);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        EXPECT_EQ(events, (std::vector<std::string>{"sleep 100", "sleep 100", "at 1000200", "poll 40", "poll 40"}));
        EXPECT_EQ(clock.Time(), TestClock::kStartMs + 240);
        EXPECT_EQ(clock.Sleeps(), (std::vector<int>{100, 100}));
        const auto waits = clock.Waits();
        ASSERT_EQ(waits.size(), 4u);
        EXPECT_EQ(waits[2].kind, TestClock::Wait::Kind::Poll);
        EXPECT_EQ(waits[2].revents, 0);
        EXPECT_TRUE(waits[3].revents & POLLIN);
        EXPECT_EQ(waits[3].startMs, TestClock::kStartMs + 240);
        clock.ClearWaits();
        EXPECT_TRUE(clock.Waits().empty());
    }
    EXPECT_EQ(&platform::GetClock(), before);
}
