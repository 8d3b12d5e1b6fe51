// The printer connection over the scripted fake port: the current-printer record its opens
// write, the sends, and every read with its stopping rules.
#include "printer/VorlaPrinter.h"

#include "platform/EventPump.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

using testsupport::FakePort;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The last-connection record is process-wide, so each test starts and ends with an empty one, and
// the pump is removed afterwards. Members are built in declaration order, so printer is
// constructed after and destroyed before the clock and the fake port.
class VorlaPrinterTest : public ::testing::Test {
protected:
    void SetUp() override { SetLastConnection(LastConnectionRecord{}); }
    void TearDown() override {
        platform::SetEventPump(nullptr);
        SetLastConnection(LastConnectionRecord{});
    }
    testsupport::TestClock clock;
    FakePort port;
    VorlaPrinter printer;
};

// ---- Opens and the current-printer record ----

TEST_F(VorlaPrinterTest, NothingToReopenInAFreshProcess) {
    // With an empty record there is nothing to reopen: the result is 0 and the port sees no open.
    EXPECT_EQ(printer.ReopenLastPort(), 0);
    EXPECT_THAT(port.Opens(), IsEmpty());
}

struct ByNumberCase {
    int8_t number;
    const char* device;   // what the port layer opens
    const char* type;
    const char* text;
};

// The device opened and the type shown come from separate mappings. 0 and -1 open LPT1, 5 opens
// LPT2, and 3, 7 and 42 open COM ports, with 42 giving COM4, yet only 0, 3 and 5 set the type and
// text. Every case stores Kind 1 and the number as given.
TEST_F(VorlaPrinterTest, OpenByNumberRecordsAndNamesThePort) {
    const ByNumberCase cases[] = {
        {0, "LPT1", "LPT", "LPT1"}, {3, "COM3", "COM", "COM3"}, {5, "LPT2", "LPT", "LPT2"},
        {7, "COM7", "", ""},        {-1, "LPT1", "", ""},        {42, "COM4", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.number));
        port.Clear();
        EXPECT_EQ(printer.OpenPortByNumber(c.number), 1);
        EXPECT_THAT(port.Opens(), ElementsAre(c.device));
        EXPECT_EQ(GetLastConnection().Kind, 1);
        EXPECT_EQ(GetLastConnection().PortNumber, c.number);
        EXPECT_EQ(printer.GetPortType(), c.type);
        EXPECT_EQ(printer.PortText, c.text);
    }
}

// Only the digits right after COM reach the port layer, so COM3x7 opens COM3 and a bare COM opens
// COM. The record and the port text keep the full name.
TEST_F(VorlaPrinterTest, SerialNamesAreCutAtTheFirstNonDigit) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM5 (USB)", "COM5"}, {"COM12", "COM12"}, {"COM3x7", "COM3"}, {"COM", "COM"},
    };
    for (const auto& [name, opened] : cases) {
        SCOPED_TRACE(name);
        port.Clear();
        EXPECT_EQ(printer.OpenPortByName(name), 1);
        EXPECT_THAT(port.Opens(), ElementsAre(opened));
        EXPECT_EQ(GetLastConnection().Name, name);
        EXPECT_EQ(printer.GetPortType(), "COM");
        EXPECT_EQ(printer.PortText, name);
    }
}

// With the spooler unreachable the open returns 0, yet the type, the description and a Kind 2
// record are still set, and the fake port is never opened.
TEST_F(VorlaPrinterTest, ANameWithoutComGoesToTheSpooler) {
    ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);   // no spooler listens there
    EXPECT_EQ(printer.OpenPortByName("Office Label Queue"), 0);
    ::unsetenv("CUPS_SERVER");
    EXPECT_THAT(port.Opens(), IsEmpty());
    EXPECT_EQ(printer.GetPortType(), "Driver");
    EXPECT_EQ(printer.GetPortDescription(), "Office Label Queue");
    EXPECT_EQ(GetLastConnection().Kind, 2);
    EXPECT_EQ(GetLastConnection().Name, "Office Label Queue");
}

// The description is the name, a colon and the recorded baud rate, which is 9600 until SetBaudRate
// changes it. The fake port logs both line settings, and a later parallel open drops the rate from
// the description.
TEST_F(VorlaPrinterTest, SerialPortDescriptionShowsTheRecordedBaudRate) {
    ASSERT_EQ(printer.OpenPortByName("COM5 (USB)"), 1);
    EXPECT_EQ(printer.GetPortDescription(), "COM5 (USB) : 9600");
    EXPECT_EQ(printer.SetBaudRate(19200), 1);
    EXPECT_EQ(printer.GetPortDescription(), "COM5 (USB) : 19200");
    EXPECT_THAT(port.SerialLines(), ElementsAre(9600, 19200));
    ASSERT_EQ(printer.OpenPortByNumber(0), 1);
    EXPECT_EQ(printer.GetPortDescription(), "LPT1");
}

// With RecordAsCurrent false, the checked opens and the baud change still succeed on the device
// but leave the shared record, and this object's own type and text, untouched.
TEST_F(VorlaPrinterTest, AnObjectThatDoesNotRecordLeavesEverythingAsItWas) {
    ASSERT_EQ(printer.OpenPortByName("COM2"), 1);
    const LastConnectionRecord before = GetLastConnection();
    VorlaPrinter worker;
    worker.RecordAsCurrent = false;
    EXPECT_EQ(worker.OpenPortByNumber(0), 1);
    EXPECT_EQ(worker.OpenPortByName("COM9"), 1);
    EXPECT_EQ(worker.SetBaudRate(115200), 1);
    EXPECT_EQ(worker.OpenUsbPort("COM4"), 1);
    worker.OpenNetworkPort("127.0.0.1", 1);
    const LastConnectionRecord after = GetLastConnection();
    EXPECT_EQ(after.Kind, before.Kind);
    EXPECT_EQ(after.Name, before.Name);
    EXPECT_EQ(after.PortNumber, before.PortNumber);
    EXPECT_EQ(after.IpAddress, before.IpAddress);
    EXPECT_EQ(after.BaudRate, before.BaudRate);
    EXPECT_EQ(worker.GetPortType(), "");
    EXPECT_EQ(worker.PortText, "");
}

// The record is written whether or not the open succeeds, and a network address is stored as Kind
// 3 with its address and port.
TEST_F(VorlaPrinterTest, AFailedOpenStillBecomesTheCurrentPrinter) {
    port.RejectOpen("COM2");
    EXPECT_EQ(printer.OpenPortByNumber(2), 0);
    EXPECT_EQ(GetLastConnection().Kind, 1);
    EXPECT_EQ(GetLastConnection().PortNumber, 2);

    // No server listens on port 1 of the loopback address.
    EXPECT_EQ(printer.OpenNetworkPort("127.0.0.1", 1), 0);
    const LastConnectionRecord last = GetLastConnection();
    EXPECT_EQ(last.Kind, 3);
    EXPECT_EQ(last.IpAddress, "127.0.0.1");
    EXPECT_EQ(last.NetPort, 1);
    EXPECT_EQ(printer.GetPortType(), "Network");
    EXPECT_EQ(printer.GetPortDescription(), "127.0.0.1 : 1");
}

// A second object reopens from the shared record: the port is opened at 9600 and then set to the
// recorded 38400. The by-name open keeps that recorded rate, so its reopen sets it again, while a
// USB record of Kind 4 reopens COM4 with only the opening 9600.
TEST_F(VorlaPrinterTest, ReopenOpensWhatTheRecordDescribesOnThisObject) {
    VorlaPrinter page;
    // Opened by number: serial ports get the recorded baud rate again.
    ASSERT_EQ(printer.OpenPortByNumber(3), 1);
    ASSERT_EQ(printer.SetBaudRate(38400), 1);
    port.Clear();
    EXPECT_EQ(page.ReopenLastPort(), 1);
    EXPECT_THAT(port.Opens(), ElementsAre("COM3"));
    EXPECT_THAT(port.SerialLines(), ElementsAre(9600, 38400));
    EXPECT_EQ(page.GetPortDescription(), "COM3 : 38400");

    // Opened by name.
    ASSERT_EQ(printer.OpenPortByName("COM33 (USB)"), 1);
    port.Clear();
    EXPECT_EQ(page.ReopenLastPort(), 1);
    EXPECT_THAT(port.Opens(), ElementsAre("COM33"));
    EXPECT_THAT(port.SerialLines(), ElementsAre(9600, 38400));

    // A USB printer text that begins "CO" opens a serial port; no baud rate is set again.
    ASSERT_EQ(printer.OpenUsbPort("COM4"), 1);
    port.Clear();
    EXPECT_EQ(page.ReopenLastPort(), 1);
    EXPECT_THAT(port.Opens(), ElementsAre("COM4"));
    EXPECT_THAT(port.SerialLines(), ElementsAre(9600));
    EXPECT_EQ(GetLastConnection().Kind, 4);

    // A port that cannot be opened now: the reopen fails and the record stays.
    port.RejectOpen("COM4");
    EXPECT_EQ(page.ReopenLastPort(), 0);
    EXPECT_EQ(GetLastConnection().Name, "COM4");
}

TEST_F(VorlaPrinterTest, ReopenOfAParallelPortSetsNoBaudRate) {
    ASSERT_EQ(printer.OpenPortByNumber(5), 1);
    port.Clear();
    EXPECT_EQ(printer.ReopenLastPort(), 1);
    EXPECT_THAT(port.Opens(), ElementsAre("LPT2"));
    EXPECT_THAT(port.SerialLines(), IsEmpty());
}

// Four threads each record 200 by-name opens while the main thread reads. A record is checked only
// when it has Kind 2, because reads made before any thread runs see the empty record, and any such
// name must match one thread's whole text.
TEST_F(VorlaPrinterTest, LastConnectionIsSafeToWriteFromWorkerThreads) {
    // Recording objects on several threads: every record read whole is one that was written.
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([t] {
            VorlaPrinter own;
            for (int i = 0; i < 200; ++i) own.OpenPortByName("COM" + std::to_string(t + 1) + " (USB)");
        });
    }
    for (int i = 0; i < 200; ++i) {
        const LastConnectionRecord r = GetLastConnection();
        if (r.Kind == 2) {
            EXPECT_THAT(r.Name, ::testing::MatchesRegex("COM[1-4] \\(USB\\)"));
        }
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(GetLastConnection().Kind, 2);
}

// ---- Sends ----

TEST_F(VorlaPrinterTest, SendsGoOutAsOneWriteEach) {
    ASSERT_EQ(printer.OpenPortByNumber(0), 1);
    // SendCommand adds CR LF even to text that already ends with one, SendData sends the given
    // length including the leading NUL, and each call is a single write. After ClosePort a send
    // returns 0.
    EXPECT_NE(printer.SendCommand("\r\n~B\r\n"), 0);
    EXPECT_NE(printer.SendData("\x00\x01raw", 5), 0);
    EXPECT_NE(printer.SendByte(0x1b), 0);
    EXPECT_THAT(port.Writes(), ElementsAre("\r\n~B\r\n\r\n", std::string("\x00\x01raw", 5), "\x1b"));
    printer.ClosePort();
    EXPECT_EQ(printer.SendCommand("~B"), 0);
}

struct PauseCase {
    const char* name;
    std::function<void(VorlaPrinter&)> before;   // opens made earlier in the run
    const char* command;
    int64_t pause;
};

// The 100 ms pause on the test clock comes only for the config request, in either case, and only
// until a recording object has opened by number 0 since the record was last reset. Later USB,
// network and by-name opens do not bring it back, an unrecorded open does not remove it, and the
// reset in each case restores it.
TEST_F(VorlaPrinterTest, ConfigurationRequestPausesWhileNoOtherPortNumberWasRecorded) {
    const PauseCase cases[] = {
        {"fresh run", [](VorlaPrinter&) {}, "\r\n^XGET,CONFIG\r\n", 100},
        {"lower case", [](VorlaPrinter&) {}, "^xget,config", 100},
        {"other command", [](VorlaPrinter&) {}, "^XSET,NETCONFIG", 0},
        {"after LPT1", [](VorlaPrinter& p) { p.OpenPortByNumber(0); }, "^XGET,CONFIG", 0},
        {"LPT1 then USB and network",
         [](VorlaPrinter& p) {
             p.OpenPortByNumber(0);
             p.OpenUsbPort("COM4");
             p.OpenNetworkPort("127.0.0.1", 1);
         },
         "^XGET,CONFIG", 0},
        {"LPT1 by a silent object",
         [](VorlaPrinter&) {
             VorlaPrinter silent;
             silent.RecordAsCurrent = false;
             silent.OpenPortByNumber(0);
         },
         "^XGET,CONFIG", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastConnection(LastConnectionRecord{});
        VorlaPrinter p;
        c.before(p);
        p.OpenPortByName("COM1");
        port.Clear();
        int64_t before = clock.NowMs();
        EXPECT_NE(p.SendCommand(c.command), 0);
        EXPECT_EQ(clock.NowMs() - before, c.pause);
        EXPECT_THAT(port.Writes(), ElementsAre(std::string(c.command) + "\r\n"));
    }
}

// ---- Reads ----

struct Timed {
    std::string bytes;
    int afterMs;   // after the previous chunk became readable
};

struct ReadUntilCase {
    const char* name;
    std::string marker;
    int timeoutMs;
    std::vector<Timed> chunks;
    std::string expected;          // on a serial port (byte reads)
    const char* expectedChunked;   // on a parallel or USB port (whole chunks); null: the same
    int endsAtMs;                  // when the idle time-out ends it; -1: the marker does
};

std::vector<ReadUntilCase> ReadUntilCases() {
    using namespace std::string_literals;
    // In the negative time-out case y comes 1999 ms after x, inside the 2000 ms idle time, while z
    // would come 2950 ms after y, so the read ends at 1999 + 2000 = 3999. After the marker, CR
    // then LF ends the read, while a lone CR leaves the end to the idle time.
    return {
        {"marker split across chunks", "Code Page:", 1000,
         {{"Printer\r\nCode Pa", 0}, {"ge: 850", 100}, {"\r", 100}, {"\n", 100}, {"NEXT", 100}},
         "Printer\r\nCode Page: 850\r\n", nullptr, -1},
        {"marker and CR without LF", "F/W", 1000, {{"F/W 1.0\r", 0}}, "F/W 1.0\r", nullptr, 1000},
        {"LF after the CR ends it", "F/W", 1000, {{"F/W 1.0\r", 0}, {"\n", 900}, {"X", 10}},
         "F/W 1.0\r\n", nullptr, -1},
        {"a CR before the marker does not count", "^Y", 1000,
         {{"abc\r\n", 0}, {"^Y", 50}, {"\r\n", 50}, {"more", 50}}, "abc\r\n^Y\r\n", nullptr, -1},
        {"byte reads stop right after the LF", "F/W", 1000, {{"F/W 1.0\r\nNEXT", 0}},
         "F/W 1.0\r\n", "F/W 1.0\r\nNEXT", -1},
        {"empty marker reads until idle", "", 1000, {{"A\r\n", 0}, {"B\r\n", 500}}, "A\r\nB\r\n",
         nullptr, 1500},
        {"each chunk restarts the idle time", "", 2000, {{"1", 0}, {"2", 1500}, {"3", 1500}}, "123",
         nullptr, 5000},
        {"idle time runs out before a late chunk", "", 2000, {{"1", 0}, {"2", 3000}}, "1", nullptr, 2000},
        {"negative time-out means 2000 ms", "", -1, {{"x", 0}, {"y", 1999}, {"z", 2950}}, "xy",
         nullptr, 3999},
        {"a NUL ends a chunk's text", "", 100, {{"AB\0CD"s, 0}, {"EF", 10}}, "ABCDEF", "ABEF", 110},
        {"nothing arrives", "Code Page:", 500, {}, "", nullptr, 500},
    };
}

TEST_F(VorlaPrinterTest, ReadUntilStopsByTheMarkerOrTheIdleTime) {
    for (const char* device : {"COM1", "LPT1"}) {
        // COM1 is opened by name and LPT1 by number 0, so each case runs once with byte reads and
        // once with whole-chunk reads.
        const bool serial = device[0] == 'C';
        for (const auto& c : ReadUntilCases()) {
            SCOPED_TRACE(std::string(device) + ": " + c.name);
            port.Clear();
            ASSERT_EQ(serial ? printer.OpenPortByName(device) : printer.OpenPortByNumber(0), 1);
            int64_t start = clock.NowMs();
            for (const auto& t : c.chunks) port.Reply(t.bytes, t.afterMs);
            std::string got = printer.ReadUntil(c.timeoutMs, c.marker);
            EXPECT_EQ(got, serial || !c.expectedChunked ? c.expected : c.expectedChunked);
            // Every case, whether ended by marker or idle time, leaves the port out of byte-read
            // mode.
            EXPECT_EQ(printer.Port.ByteReadMode, 0);
            if (c.endsAtMs >= 0) {
                // Each pass waits at most about 10 ms for data, so the end follows the idle time closely.
                EXPECT_GE(clock.NowMs() - start, c.endsAtMs);
                EXPECT_LE(clock.NowMs() - start, c.endsAtMs + 30);
            }
        }
    }
}

TEST_F(VorlaPrinterTest, ReadUntilPumpsEventsOnEveryPassAndSurvivesWhatTheyDo) {
    ASSERT_EQ(printer.OpenPortByName("COM1"), 1);
    port.Reply("partial", 0);
    int pumps = 0;
    int64_t firstPump = -1;
    platform::SetEventPump([&] {
        if (++pumps == 1) firstPump = clock.NowMs();
        if (pumps == 50) printer.ClosePort();   // e.g. the window closes mid-read
    });
    int64_t start = clock.NowMs();
    // Closing the port from inside the pump does not break the read: it returns the bytes already
    // read and the port stays closed. The first pump comes before any waiting, at the start time.
    EXPECT_EQ(printer.ReadUntil(1000, "Code Page:"), "partial");
    EXPECT_EQ(firstPump, start);
    // Every pass pumps once, every 16th pass once more before its 5 ms sleep: about one pump
    // per 10 ms byte read while the port was open, and many after it closed.
    EXPECT_GE(pumps, 100);
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(VorlaPrinterTest, ReadUntilPumpsEventsOftenOnEveryDevicePort) {
    // Whole-chunk reads may wait 0.9 s; the marker read must not leave the window that long.
    for (const char* device : {"COM1", "LPT1"}) {
        SCOPED_TRACE(device);
        ASSERT_EQ(device[0] == 'C' ? printer.OpenPortByName(device) : printer.OpenPortByNumber(0), 1);
        int pumps = 0;
        int64_t longest = 0, last = clock.NowMs();
        platform::SetEventPump([&] {
            ++pumps;
            longest = std::max(longest, clock.NowMs() - last);
            last = clock.NowMs();
        });
        EXPECT_EQ(printer.ReadUntil(1000, ""), "");
        EXPECT_LE(longest, 20);
        EXPECT_GE(pumps, 50);
        platform::SetEventPump(nullptr);
    }
}

TEST_F(VorlaPrinterTest, ReadAllEndsAfterThreeEmptyReadsInARow) {
    ASSERT_EQ(printer.OpenPortByNumber(0), 1);
    port.Reply("one", 0);
    port.Reply("two", 2000);    // two empty reads in between
    port.Reply("three", 2800);  // three: not read
    // A read that brings data restarts the count of empty reads, so two after one do not end it,
    // while a third in a row does.
    EXPECT_EQ(printer.ReadAll(), "onetwo");
    EXPECT_EQ(port.UnreadBytes(), 5u);
}

TEST_F(VorlaPrinterTest, ReadUntilIdleEndsAtTheFirstEmptyReadAfterData) {
    ASSERT_EQ(printer.OpenPortByNumber(0), 1);
    int64_t start = clock.NowMs();
    EXPECT_EQ(printer.ReadUntilIdle(), "");
    // Before any data, three empty reads of 900 ms each are allowed, 2700 ms in all.
    EXPECT_EQ(clock.NowMs() - start, 3 * 900);

    port.Reply("a", 2600);   // within the third read
    port.Reply("b", 0);
    port.Reply("c", 1000);   // after an empty read
    // Once a and b arrive in the third read, the next empty read ends it, so c, queued 1000 ms
    // after b, stays unread.
    EXPECT_EQ(printer.ReadUntilIdle(), "ab");
    EXPECT_EQ(port.UnreadBytes(), 1u);
}

TEST_F(VorlaPrinterTest, ReadReplyTriesASecondReadOnlyWhenTheFirstBroughtNothing) {
    ASSERT_EQ(printer.OpenPortByNumber(0), 1);
    port.Reply("first", 1000);
    port.Reply("second", 0);
    // The first read waits up to 900 ms, so first, queued at 1000 ms, comes in the second read.
    // second is already waiting and comes in one read. late, at 1801 ms, is just past both reads'
    // 1800 ms.
    EXPECT_EQ(printer.ReadReply(), "first");
    EXPECT_EQ(printer.ReadReply(), "second");
    port.Reply("late", 1801);
    EXPECT_EQ(printer.ReadReply(), "");
}

TEST_F(VorlaPrinterTest, ReadRawKeepsNulBytesAndTerminatesTheBuffer) {
    ASSERT_EQ(printer.OpenPortByNumber(0), 1);
    port.Reply(std::string("A\0B", 3));
    char buffer[9];
    std::memset(buffer, 'x', sizeof buffer);
    // ReadRaw returns the byte count, keeps the NUL inside the data and writes a terminator after
    // the last byte, which is why the buffer is one byte larger than the size passed. An empty
    // read leaves just the terminator.
    EXPECT_EQ(printer.ReadRaw(buffer, 8), 3);
    EXPECT_EQ(std::string(buffer, 4), std::string("A\0B\0", 4));
    EXPECT_EQ(printer.ReadRaw(buffer, 8), 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(VorlaPrinterStatic, IsNumericMeansADecimalDigit) {
    for (const char* yes : {"0", "5", "9"}) EXPECT_TRUE(VorlaPrinter::IsNumeric(yes)) << yes;
    // Only single characters are tried: digits pass, while the empty string, a space, signs, a
    // bracket, a letter and a byte above 127 fail.
    for (const char* no : {"", " ", "a", "-", "+", "(", "\xb2"}) EXPECT_FALSE(VorlaPrinter::IsNumeric(no)) << no;
}

}  // namespace
