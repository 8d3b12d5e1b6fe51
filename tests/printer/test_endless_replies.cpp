// Replies that never end: a peer on the printer port that keeps sending, and a serial line
// where another device talks without pause. Every read ends at the byte limit or the time
// limit of its kind and keeps what it read.
#include "platform/Clock.h"
#include "printer/ReplyLimits.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/PtyLine.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <unistd.h>

using testsupport::PrinterSimulator;

namespace {

const std::string kPiece = "ST,GS,+0001.23kg\r\n";   // a scale's reading

// True when text is a stretch of the stream: copies of the piece, in order, from any byte of it.
bool IsStreamPrefix(const std::string& text) {
    for (size_t from = 0; from < kPiece.size(); ++from) {
        bool all = true;
        for (size_t i = 0; i < text.size() && all; ++i) all = text[i] == kPiece[(from + i) % kPiece.size()];
        if (all) return true;
    }
    return false;
}

// Waits (real time, bounded) until the line delivers; the byte read is dropped.
bool StreamArrives(VorlaPrinter& printer) {
    char byte[2];
    for (int i = 0; i < 20; ++i)
        if (printer.ReadRaw(byte, 1) == 1) return true;
    return false;
}

struct ReadCase {
    const char* what;
    std::function<std::string(VorlaPrinter&)> read;
    ReplyKind kind;
};

const ReadCase kReads[] = {
    {"ReadUntil a marker that never comes", [](VorlaPrinter& p) { return p.ReadUntil(5000, "F/W"); },
     ReplyKind::Identification},
    {"ReadUntil Code Page: of a settings reply",
     [](VorlaPrinter& p) { return p.ReadUntil(9000, "Code Page:", ReplyKind::Settings); }, ReplyKind::Settings},
    {"ReadUntilIdle of interface settings", [](VorlaPrinter& p) { return p.ReadUntilIdle(ReplyKind::Settings); },
     ReplyKind::Settings},
    {"ReadAll of the memory directory", [](VorlaPrinter& p) { return p.ReadAll(ReplyKind::Directory); },
     ReplyKind::Directory},
};

// A peer that streams without end: the simulator sends until 64 MiB went, far past every
// limit, so a read without limits would come back with all of it. (A read may also end
// sooner, when the simulator falls behind: at its time limit, or at an empty read after data.)
// The clock's pauses cost no real time.
TEST(EndlessReplies, EveryReadOfAStreamingPeerEndsAtItsByteLimit) {
    for (const auto& c : kReads) {
        SCOPED_TRACE(c.what);
        PrinterSimulator sim;
        const int port = sim.StartTcp();
        ASSERT_NE(port, 0);
        sim.ClearRules();
        sim.SetKeepRecord(false);
        sim.StreamWithoutEnd(kPiece, 0, 64u << 20);
        VorlaPrinter printer;
        printer.RecordAsCurrent = false;
        ASSERT_NE(printer.OpenNetworkPort("127.0.0.1", port), 0);
        ASSERT_TRUE(StreamArrives(printer));
        // The stream comes as fast as the host reads, whatever the time: the clock only makes
        // the read's pauses cost nothing, so the simulator stays on the real clock.
        testsupport::TestClock clock;
        const std::string text = c.read(printer);
        printer.ClosePort();
        EXPECT_GT(text.size(), 0u);
        EXPECT_LE(text.size(), ReplyByteLimit(c.kind) + 2048);
        EXPECT_TRUE(IsStreamPrefix(text));   // what was read is kept, as it came
    }
}

// The same over a serial line (the simulator's pty as COM1), byte by byte for the marker read.
TEST(EndlessReplies, EveryReadOfATalkingSerialLineEndsAtItsByteLimit) {
    for (const auto& c : kReads) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dev;
        const std::string oldRoot = platform::DevRoot();
        platform::SetDevRoot(dev.Path().string());
        PrinterSimulator sim;
        ASSERT_FALSE(sim.StartPty().empty());
        ASSERT_TRUE(sim.LinkPty(dev.File("ttyS0")));
        sim.ClearRules();
        sim.SetKeepRecord(false);
        sim.StreamWithoutEnd(kPiece, 0, 2u << 20);
        VorlaPrinter printer;
        printer.RecordAsCurrent = false;
        ASSERT_NE(printer.OpenPortByName("COM1"), 0);
        printer.SetBaudRate(115200);
        ASSERT_TRUE(StreamArrives(printer));
        std::string text;
        {
            testsupport::TestClock clock;   // the pauses only, as above
            text = c.read(printer);
        }
        printer.ClosePort();
        sim.Stop();
        platform::SetDevRoot(oldRoot);
        EXPECT_GT(text.size(), 0u);
        EXPECT_LE(text.size(), ReplyByteLimit(c.kind) + 2048);
        EXPECT_TRUE(IsStreamPrefix(text));
    }
}

// A device that trickles a byte every 100 ms of the test clock: never idle long enough for the
// idle time-out, never near the byte limit. After `budget` bytes it falls silent, so a read
// without a time limit still ends (at the idle time-out after the budget), only much later.
// It writes on the line's master end, and each byte has reached the line's reader before the
// clock moves past its time.
class TricklingDevice : public testsupport::ClockPeer {
public:
    TricklingDevice(const testsupport::PtyLine& line, int budget)
        : master_(line.Master()), reader_(::open(line.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)),
          budget_(budget) {}
    ~TricklingDevice() override {
        if (reader_ >= 0) ::close(reader_);
    }
    int64_t NextDueMs() override { return budget_ > 0 ? next_ : kNothingDue; }
    void DeliverDue(int64_t now) override {
        while (budget_ > 0 && next_ <= now) {
            const char c = kPiece[sent_ % kPiece.size()];
            if (::write(master_, &c, 1) != 1) return;
            ++sent_;
            --budget_;
            next_ += 100;
            pollfd p{reader_, POLLIN, 0};
            ::poll(&p, 1, 5000);   // until the line has handed the byte over (bounded)
        }
    }
    void AttachClock(testsupport::TestClock* clock) override {
        if (clock) next_ = clock->Time() + 100;
    }
    bool Silent() const { return budget_ == 0; }

private:
    int master_;
    int reader_;
    int budget_;
    int sent_ = 0;
    int64_t next_ = 0;
};

TEST(EndlessReplies, AReadOfATricklingLineEndsAtItsTimeLimit) {
    struct Case {
        const char* what;
        std::function<std::string(VorlaPrinter&)> read;
        int waitBeforeReplyMs;
    };
    const Case cases[] = {
        {"ReadUntil", [](VorlaPrinter& p) { return p.ReadUntil(9000, "Code Page:"); }, 9000},
        {"ReadAll", [](VorlaPrinter& p) { return p.ReadAll(); }, 2700},
        {"ReadUntilIdle", [](VorlaPrinter& p) { return p.ReadUntilIdle(); }, 2700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::PtyLine line("ttyS0");
        ASSERT_TRUE(line.Ok());
        TricklingDevice device(line, 3000);
        testsupport::TestClock clock;   // goes first, and lets the device go
        clock.Connect(device);
        VorlaPrinter printer;
        printer.RecordAsCurrent = false;
        ASSERT_NE(printer.OpenPortByName("COM1"), 0);
        ASSERT_NE(printer.SetBaudRate(9600), 0);
        const int64_t limit = ReplyTimeLimitMs(ReplyKind::Identification, 960, c.waitBeforeReplyMs);
        const int64_t before = clock.NowMs();
        const std::string text = c.read(printer);
        const int64_t took = clock.NowMs() - before;
        printer.ClosePort();
        EXPECT_FALSE(device.Silent());   // the device was still talking when the read ended
        EXPECT_GE(took, limit);
        EXPECT_LE(took, limit + 1000);
        EXPECT_GT(text.size(), 0u);
        EXPECT_LT(text.size(), ReplyByteLimit(ReplyKind::Identification));
        EXPECT_TRUE(IsStreamPrefix(text));
    }
}

}  // namespace
