// The port transport against the scripted fake port: which device each open reaches, the
// serial set-up, one write per send, the stalled-write waits and question, and the read bounds.
#include "printer/KVweb.h"

#include "platform/Asker.h"
#include "platform/Spooler.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

using testsupport::FakePort;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Answers the stalled-write question from a script and keeps what was asked.
class ScriptedAsker : public platform::Asker {
public:
    ScriptedAsker() { platform::SetAsker(this); }
    ~ScriptedAsker() override { platform::SetAsker(nullptr); }
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        captions.push_back(caption);
        texts.push_back(text);
        return answer ? answer() : false;
    }
    std::function<bool()> answer;
    std::vector<std::string> captions;
    std::vector<std::string> texts;
};


class TComTest : public ::testing::Test {
protected:
    testsupport::TestClock clock;
    FakePort port;
    ScriptedAsker asker;
    KVweb com;
};

struct NumberCase {
    const char* text;
    const char* opened;
    bool serial;
};

TEST_F(TComTest, OpenByNumberUsesOnlyTheFirstDigit) {
    const NumberCase cases[] = {
        {"0", "LPT1", false}, {"", "LPT1", false}, {"x1", "LPT1", false}, {"-1", "LPT1", false},
        {"10", "COM1", true}, {"4", "COM4", true},   {"5", "LPT2", false}, {"7", "COM7", true},
        {"9", "COM9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        port.Clear();
        ASSERT_TRUE(com.OpenByNumber(c.text));
        EXPECT_THAT(port.Opens(), ElementsAre(c.opened));
        EXPECT_EQ(GetLastOpenedDevice(), c.opened);
        EXPECT_EQ(com.IsSerial, c.serial ? 1 : 0);
        // Serial ports get 9600 baud on open; parallel ports no serial set-up at all.
        EXPECT_EQ(port.SerialLines(), c.serial ? std::vector<int>{9600} : std::vector<int>{});
    }
}

TEST_F(TComTest, OpenByNameRefusesLongSerialNamesButRecordsThem) {
    EXPECT_TRUE(com.OpenByName("COM123456789012"));   // 15 characters
    EXPECT_FALSE(com.OpenByName("COM1234567890123"));  // 16
    EXPECT_THAT(port.Opens(), ElementsAre("COM123456789012"));
    EXPECT_EQ(GetLastOpenedDevice(), "COM1234567890123");
    EXPECT_EQ(com.Write("x", 1), 0);
    EXPECT_EQ(port.OpenCount(), 0);   // the refused open closed the earlier port
}

TEST_F(TComTest, OpenRoutesSerialNamesAndUsbTexts) {
    EXPECT_TRUE(com.Open("COM3"));
    EXPECT_FALSE(com.Open("USB Printer#123"));   // no such USB printer present
    EXPECT_THAT(port.Opens(), ElementsAre("COM3"));
}

TEST_F(TComTest, FailedOpenLeavesNoHandle) {
    port.RejectOpen("COM2");
    EXPECT_FALSE(com.OpenByName("COM2"));
    EXPECT_EQ(com.Handle, nullptr);
    EXPECT_FALSE(com.SetBaudRate(9600));
    EXPECT_EQ(com.Write("x", 1), 0);
}

TEST_F(TComTest, EachSendIsOneWriteOfTheBytesUnchanged) {
    ASSERT_TRUE(com.OpenByName("COM1"));
    const std::string raw("\x00\xff\r\n~B", 6);
    EXPECT_EQ(com.Write(raw.data(), 6), 6);
    EXPECT_EQ(com.WriteLine("^XGET,CONFIG"), 14);
    EXPECT_EQ(com.WriteLine(std::string("AB\0CD", 5)), 4);   // the text ends at its NUL
    EXPECT_EQ(com.Write("", 0), 0);
    EXPECT_THAT(port.Writes(), ElementsAre(raw, "^XGET,CONFIG\r\n", "AB\r\n"));
    EXPECT_EQ(port.WriteCalls(), 3);
}

TEST_F(TComTest, AWriteTheDeviceTakesInPiecesCompletes) {
    ASSERT_TRUE(com.OpenByName("LPT1"));
    port.SetWriteLimit(4);
    EXPECT_EQ(com.Write("0123456789", 10), 10);
    EXPECT_EQ(port.Written(), "0123456789");
    EXPECT_THAT(asker.texts, IsEmpty());
}

struct StallCase {
    const char* device;
    int64_t waited;   // 5 x 10 ms for LPT1, then 10 s wait and ten 1 s pauses
};

TEST_F(TComTest, FirstStalledWriteSinceOpenFailsSilentlyAfterTheWaits) {
    for (const StallCase c : {StallCase{"LPT1", 20050}, StallCase{"COM1", 20000}, StallCase{"LPT2", 20000}}) {
        SCOPED_TRACE(c.device);
        port.Clear();
        ASSERT_TRUE(com.OpenByName(c.device));
        port.SetStalled(true);
        int64_t before = clock.NowMs();
        EXPECT_EQ(com.Write("abc", 3), 0);
        EXPECT_EQ(clock.NowMs() - before, c.waited);
        EXPECT_THAT(asker.texts, IsEmpty());
    }
}

TEST_F(TComTest, ProgressDuringThePausesKeepsTheWriteGoing) {
    ASSERT_TRUE(com.OpenByName("COM1"));
    port.SetWriteLimit(2);
    int writes = 0;
    port.OnWrite([&](FakePort& p, const std::string&) {
        if (++writes == 1) p.SetStalled(true);   // takes two bytes, then stalls
    });
    // The device recovers in the middle of the ten pauses that follow the 10 s wait.
    clock.At(clock.NowMs() + 15000, [&] { port.SetStalled(false); });
    int64_t before = clock.NowMs();
    EXPECT_EQ(com.Write("abcdef", 6), 6);
    EXPECT_EQ(port.Written(), "abcdef");
    EXPECT_EQ(clock.NowMs() - before, 20000);
    EXPECT_THAT(asker.texts, IsEmpty());
}

// A later write that stalls asks the user; the answer decides what happens.
class StalledLaterWrite : public TComTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(com.OpenByName("COM1"));
        ASSERT_EQ(com.Write("hello", 5), 5);   // clears the first-write rule
        port.SetWriteLimit(2);
        port.OnWrite([](FakePort& p, const std::string&) { p.SetStalled(true); });
    }
};

TEST_F(StalledLaterWrite, NoReturnsTheBytesWrittenSoFar) {
    asker.answer = [] { return false; };
    EXPECT_EQ(com.Write("abcdef", 6), 2);
    EXPECT_THAT(asker.captions, ElementsAre("IO Error (ERROR_IO_PENDING)"));
    EXPECT_THAT(asker.texts, ElementsAre("LastError = " + std::to_string(platform::ErrorWouldBlock()) +
                                         "\r\nContinue ? \r\n[Y] Continue \r\n[N] Stop"));
    EXPECT_FALSE(com.FirstWriteSinceOpen);
}

TEST_F(StalledLaterWrite, YesKeepsWaitingOnTheSameRequest) {
    int asked = 0;
    asker.answer = [&] {
        if (++asked == 2) {   // the device recovers while the second question is open
            port.Clear();
        }
        return true;
    };
    EXPECT_EQ(com.Write("abcdef", 6), 6);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(port.Written(), "cdef");   // Clear() dropped the record of "ab"
}

TEST_F(StalledLaterWrite, YesAfterADeviceErrorSendsOnlyTheRestAsANewRequest) {
    port.FailWritesWithDeviceError(1000);
    asker.answer = [&] {
        port.Clear();   // the device works again
        return true;
    };
    // Two bytes went before the error; the new request covers the four others and its
    // count is the result.
    EXPECT_EQ(com.Write("abcdef", 6), 4);
    EXPECT_THAT(asker.texts, ElementsAre("LastError = " + std::to_string(platform::ErrorDeviceIo()) +
                                         "\r\nContinue ? \r\n[Y] Continue \r\n[N] Stop"));
    EXPECT_THAT(port.Writes(), ElementsAre("cdef"));
}

TEST_F(TComTest, AVanishedDeviceFailsTheWriteAtOnce) {
    ASSERT_TRUE(com.OpenByName("COM1"));
    ASSERT_EQ(com.Write("hello", 5), 5);
    port.VanishAfter(3);
    int64_t before = clock.NowMs();
    EXPECT_EQ(com.Write("abcdef", 6), 0);
    EXPECT_EQ(com.Write("abcdef", 6), 0);
    EXPECT_EQ(clock.NowMs(), before);
    EXPECT_THAT(asker.texts, IsEmpty());
    char buffer[8];
    EXPECT_EQ(com.Read(buffer, 7), 0);
}

TEST_F(TComTest, ReadReturnsTheCountWithATerminatingNul) {
    ASSERT_TRUE(com.OpenByName("LPT1"));
    port.Reply("ABCDEFG");
    char buffer[6];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(com.Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 6), std::string("ABCDE\0", 6));
    EXPECT_EQ(com.Read(buffer, 5), 2);   // the rest comes with the next read
    EXPECT_EQ(std::string(buffer, 3), std::string("FG\0", 3));
}

struct ReadBoundCase {
    const char* device;
    bool byteMode;
    int64_t bound;   // how long a read waits for data that does not come
    size_t taken;    // bytes a read takes from a waiting 4-byte chunk
    int64_t quiet;   // how long a read goes on waiting for more after the data (serial chunks)
};

TEST_F(TComTest, ReadsWaitOnTheDeviceWithinTheirBounds) {
    const ReadBoundCase cases[] = {
        {"COM1", false, 900, 4, 200}, {"COM1", true, 10, 1, 0}, {"LPT1", true, 900, 4, 0}, {"LPT1", false, 900, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.byteMode ? " byte mode" : ""));
        port.Clear();
        ASSERT_TRUE(com.OpenByName(c.device));
        com.SetByteReadMode(c.byteMode);
        char buffer[2049];
        int64_t before = clock.NowMs();
        EXPECT_EQ(com.Read(buffer, 2048), 0);
        EXPECT_EQ(clock.NowMs() - before, c.bound);
        // Data arriving within the bound is taken as soon as it is there.
        port.Reply("WXYZ", static_cast<int>(c.bound / 2));
        before = clock.NowMs();
        EXPECT_EQ(static_cast<size_t>(com.Read(buffer, 2048)), c.taken);
        EXPECT_EQ(clock.NowMs() - before, c.bound / 2 + c.quiet);
        // Data that comes later is left for the next read.
        port.Clear();
        port.Reply("late", static_cast<int>(c.bound + 1));
        EXPECT_EQ(com.Read(buffer, 2048), 0);
        EXPECT_EQ(port.UnreadBytes(), 4u);
    }
}

TEST_F(TComTest, CloseKeepsTheKindAndLaterSendsFail) {
    ASSERT_TRUE(com.OpenByName("COM1"));
    com.Close();
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_EQ(com.Kind, 0);
    EXPECT_EQ(com.Write("x", 1), 0);
    char buffer[4];
    EXPECT_EQ(com.Read(buffer, 3), 0);
}

TEST_F(TComTest, OpeningAgainClosesTheOpenPortFirst) {
    ASSERT_TRUE(com.OpenByName("COM1"));
    ASSERT_TRUE(com.OpenByName("LPT1"));
    EXPECT_EQ(port.OpenCount(), 1);
}

// A spooler job that records each hand-over and can refuse some.
class RecordingJob : public platform::SpoolerJob {
public:
    bool WriteBytes(const void* data, size_t length) override {
        calls.emplace_back(static_cast<const char*>(data), length);
        return refuse.empty() ? true : (refuse.erase(refuse.begin()), false);
    }
    long ReadBytes(void*, size_t) override { return 0; }
    bool End() override { ++ends; return true; }
    std::vector<std::string> calls;
    std::vector<int> refuse;   // one entry per refused hand-over, from the next one on
    int ends = 0;
};

TEST(TComSpooler, WritesOneByteAtATimeAndRetriesOnce) {
    KVweb com;
    auto owned = std::make_unique<RecordingJob>();
    RecordingJob* job = owned.get();
    com.Spool = std::move(owned);
    com.Kind = 1;

    EXPECT_EQ(com.Write("hello", 5), 1);
    EXPECT_THAT(job->calls, ElementsAre("h", "e", "l", "l", "o"));
    EXPECT_EQ(com.Write("", 0), 1);

    job->calls.clear();
    job->refuse = {1};   // the first byte fails once and goes on the second try
    EXPECT_EQ(com.Write("ab", 2), 1);
    EXPECT_THAT(job->calls, ElementsAre("a", "a", "b"));

    job->calls.clear();
    job->refuse = {1, 1};   // fails twice: the rest is not sent
    EXPECT_EQ(com.Write("ab", 2), 0);
    EXPECT_THAT(job->calls, ElementsAre("a", "a"));

    char buffer[8];
    EXPECT_EQ(com.Read(buffer, 7), 0);   // the spooler passes no reply back

    com.Close();
    EXPECT_EQ(com.Kind, 1);
    EXPECT_EQ(com.Write("x", 1), 0);
}

}  // namespace
