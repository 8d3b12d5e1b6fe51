// How replies are taken in on lines that deliver them over time, against the scripted fake port
// on a fake clock: a serial chunk read gathers a reply that trickles in, what arrived is never
// dropped, empty reads keep the pace of an idle read, and closing a line that sends nothing
// discards its output instead of waiting.
#include "printer/KVweb.h"
#include "printer/VorlaPrinter.h"

#include "platform/EventPump.h"
#include "platform/PortDevice.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using testsupport::FakePort;

namespace {

const std::string kReply = "\r\nVR-310 G2.005\r\n";


class LineReads : public ::testing::Test {
protected:
    // Queues the text in pieces of `piece` bytes, the first at once, the others gapMs apart.
    void Deliver(const std::string& text, size_t piece, int gapMs) {
        for (size_t i = 0; i < text.size(); i += piece) port.Reply(text.substr(i, piece), i == 0 ? 0 : gapMs);
    }
    std::string ReadOnce(int size = 2048) {
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        const int n = com.Read(buffer.data(), size);
        return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
    }

    testsupport::TestClock clock;
    FakePort port;
    KVweb com;
};

struct GatherCase {
    const char* what;
    size_t piece;      // bytes per delivery
    int gapMs;         // between deliveries
    int size;          // the read's buffer
    std::string first;   // what one read returns
    int64_t took;      // clock time the read took
};

// A serial chunk read goes on after the first byte until the line has been quiet for 200 ms,
// the buffer is full or about 0.9 s have passed; what is left comes with the next read.
TEST_F(LineReads, SerialChunkReadGathersTheReply) {
    const std::string slow(12, 'x');   // 12 bytes 100 ms apart outlast the read's bound
    const GatherCase cases[] = {
        {"9600 baud, byte by byte", 1, 1, 2048, kReply, 16 + 200},
        {"UART bursts of 8 bytes", 8, 8, 2048, kReply, 16 + 200},
        {"a pause just short of the interval", 8, 199, 2048, kReply, 2 * 199 + 200},
        {"a pause longer than the interval", 8, 201, 2048, kReply.substr(0, 8), 200},
        {"the buffer fills", 1, 1, 5, kReply.substr(0, 5), 4},
        {"the read's own bound", 1, 100, 2048, slow.substr(0, 10), 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        port.Clear();
        ASSERT_TRUE(com.OpenByName("COM1"));
        const std::string text = c.what == std::string("the read's own bound") ? slow : kReply;
        Deliver(text, c.piece, c.gapMs);
        const int64_t before = clock.NowMs();
        EXPECT_EQ(ReadOnce(c.size), c.first);
        EXPECT_EQ(clock.NowMs() - before, c.took);
        // Nothing is dropped: the rest comes with the following reads.
        std::string rest;
        for (int i = 0; i < 20 && port.UnreadBytes() > 0; ++i) rest += ReadOnce();
        EXPECT_EQ(c.first + rest, text);
    }
}

// Byte mode keeps its own rule, and devices other than serial lines hand over what they have.
TEST_F(LineReads, ByteModeAndOtherDevicesDoNotGather) {
    ASSERT_TRUE(com.OpenByName("COM1"));
    com.SetByteReadMode(true);
    Deliver(kReply, 1, 1);
    EXPECT_EQ(ReadOnce(), kReply.substr(0, 1));
    port.Clear();
    ASSERT_TRUE(com.OpenByName("LPT1"));
    Deliver(kReply, 8, 1);
    EXPECT_EQ(ReadOnce(), kReply.substr(0, 8));
}

// A line that hangs up in the middle of a reply: what arrived before is returned.
TEST_F(LineReads, AHangUpInTheMiddleOfAReplyKeepsWhatArrived) {
    for (bool byteByByte : {false, true}) {
        SCOPED_TRACE(byteByByte ? "byte by byte" : "two bursts");
        port.Clear();
        ASSERT_TRUE(com.OpenByName("COM1"));
        Deliver(kReply, byteByByte ? 1 : 8, byteByByte ? 1 : 50);
        clock.At(clock.NowMs() + 5, [this] { port.Vanish(); });
        const std::string got = ReadOnce();
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(got, kReply.substr(0, got.size()));
    }
}

// Whatever makes a read come back empty at once (the port never opened, the device vanished,
// the port was closed), the read still takes the time of an idle byte read, so read loops
// do not spin.
TEST_F(LineReads, EmptyReadsKeepThePaceOfAnIdleRead) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool byteMode;
    };
    const Case cases[] = {
        {"open failed", [this] { port.RejectOpen("COM1"); com.OpenByName("COM1"); }, false},
        {"vanished, chunk read", [this] { com.OpenByName("COM1"); port.Vanish(); }, false},
        {"vanished, byte read", [this] { com.OpenByName("COM1"); port.Vanish(); }, true},
        {"closed", [this] { com.OpenByName("LPT1"); com.Close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        port.Clear();
        c.prepare();
        com.SetByteReadMode(c.byteMode);
        const int64_t before = clock.NowMs();
        EXPECT_EQ(ReadOnce(), "");
        EXPECT_EQ(clock.NowMs() - before, 10);
    }
}

// ReadUntil on a device that vanished makes one pass per idle read: over its 9000 ms idle limit
// that is some hundreds of passes, not tens of thousands.
TEST_F(LineReads, ReadUntilOnAVanishedDeviceDoesNotSpin) {
    VorlaPrinter printer;
    ASSERT_NE(printer.OpenPortByName("COM1"), 0);
    port.Vanish();
    int passes = 0;
    platform::SetEventPump([&] { ++passes; });
    const int64_t before = clock.NowMs();
    EXPECT_EQ(printer.ReadUntil(9000, "Code Page:"), "");
    platform::SetEventPump(nullptr);
    EXPECT_GE(clock.NowMs() - before, 9000);
    EXPECT_LE(passes, 2 * (9000 / 10) + 2 * (9000 / 10) / 16 + 4);
}

// The output queue of a closing line: it may drain while it moves; once it has not moved for
// the time of one byte's write time-out the rest is discarded, so a close returns at once on
// a line that takes nothing.
class ScriptedQueue : public platform::OutputQueue {
public:
    explicit ScriptedQueue(std::function<long(long)> step) : step_(std::move(step)) {}
    long Queued() override { return queued_ = discarded ? 0 : step_(queued_); }
    void Discard() override { discarded = true; }
    bool discarded = false;

private:
    std::function<long(long)> step_;
    long queued_ = 100;
};

TEST_F(LineReads, ClosingALineDrainsWhileItMovesAndDiscardsWhenItStalls) {
    struct Case {
        const char* what;
        std::function<long(long)> step;   // queue size after the previous look
        bool discarded;
        int64_t took;
    };
    int looks = 0;
    const Case cases[] = {
        {"nothing queued", [](long) { return 0L; }, false, 0},
        {"CTS low: nothing moves", [](long q) { return q; }, true, platform::kCloseNoProgressMs},
        {"drains a byte per look", [](long q) { return q > 0 ? q - 1 : 0; }, false, 99 * 10},
        {"moves, then stalls",
         [&looks](long q) { return ++looks <= 5 ? q - 1 : q; }, true, 4 * 10 + platform::kCloseNoProgressMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedQueue queue(c.step);
        const int64_t before = clock.NowMs();
        EXPECT_EQ(platform::DrainOrDiscard(queue), c.discarded);
        EXPECT_EQ(queue.discarded, c.discarded);
        EXPECT_EQ(clock.NowMs() - before, c.took);
        EXPECT_LT(clock.NowMs() - before, 1000);
    }
}

}  // namespace
