// The printer connection end to end over a real pseudo-terminal: the printer simulator holds
// the master side, and a fixture device root links ttyS0 / ttyUSB0 / ttyACM0 to its slave, so
// the Windows-shaped names go through the platform's tables to reach it.
#include "platform/Roots.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/EndToEndChecks.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using testsupport::PrinterSimulator;
using testsupport::Reply;

namespace {

class PtyEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.Connect(sim_);
        oldDevRoot_ = platform::DevRoot();
        platform::SetDevRoot(dev_.Path().string());
        ASSERT_FALSE(sim_.StartPty().empty());
        for (const char* node : {"ttyS0", "ttyUSB0", "ttyACM0"}) ASSERT_TRUE(sim_.LinkPty(dev_.File(node)));
    }
    void TearDown() override {
        sim_.Stop();
        platform::SetDevRoot(oldDevRoot_);
    }

    // Opens the simulator as COM33 (ttyUSB0), the way a USB serial adapter is listed.
    void OpenCom33(VorlaPrinter& printer) { ASSERT_NE(printer.OpenPortByName("COM33 (USB)"), 0); }

    testsupport::TempDir dev_;
    std::string oldDevRoot_;
    testsupport::TestClock clock_;   // the simulator answers on it
    PrinterSimulator sim_;
};

}  // namespace

// Every way of naming a serial port reaches the same device through the tables, also when the
// current printer is reopened from the shared record.
TEST_F(PtyEndToEnd, PortNamesReachTheSimulator) {
    struct Case { const char* what; std::function<int(VorlaPrinter&)> open; const char* description; };
    const Case cases[] = {
        {"COM33 (USB) -> ttyUSB0", [](VorlaPrinter& p) { return p.OpenPortByName("COM33 (USB)"); }, "COM33 (USB) : 9600"},
        {"COM65 -> ttyACM0", [](VorlaPrinter& p) { return p.OpenPortByName("COM65"); }, "COM65 : 9600"},
        {"number 1 -> COM1 -> ttyS0", [](VorlaPrinter& p) { return p.OpenPortByNumber(1); }, "COM1 : 9600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim_.ClearRecord();
        VorlaPrinter printer;
        ASSERT_NE(c.open(printer), 0);
        EXPECT_EQ(printer.GetPortDescription(), c.description);
        EXPECT_NE(printer.SendCommand("~B"), 0);
        EXPECT_EQ(printer.ReadReply(), PrinterSimulator::kIdentReply);
        printer.ClosePort();

        VorlaPrinter page;
        ASSERT_NE(page.ReopenLastPort(), 0);
        EXPECT_NE(page.SendCommand("~B"), 0);
        EXPECT_EQ(page.ReadReply(), PrinterSimulator::kIdentReply);
        page.ClosePort();
        EXPECT_EQ(sim_.Lines(), (std::vector<std::string>{"~B", "~B"}));
    }
    VorlaPrinter printer;
    EXPECT_EQ(printer.OpenPortByName("COM34"), 0);   // ttyUSB1 does not exist in the fixture
}

// The printer receives exactly what was sent, one chunk per send: a command line with one CR
// LF added, raw data (NUL and high bytes included) and a single byte unchanged.
TEST_F(PtyEndToEnd, SendsArriveAsOneUnchangedChunkEach) {
    sim_.ClearRules();
    VorlaPrinter printer;
    OpenCom33(printer);
    const std::string raw("\x00\x01\xff\r\n\x1b~B", 8);
    testsupport::ExpectOneChunkPerSend(sim_, {
        {[&] { return printer.SendCommand("\r\n^XGET,CONFIG\r\n"); }, "\r\n^XGET,CONFIG\r\n\r\n"},
        {[&] { return printer.SendCommand(""); }, "\r\n"},
        {[&] { return printer.SendData(raw.data(), static_cast<int>(raw.size())); }, raw},
        {[&] { return printer.SendByte(0x00); }, std::string(1, '\0')},
        {[&] { return printer.SendByte(0x1B); }, "\x1b"},
    });
    printer.ClosePort();
}

// ReadUntil against replies as a printer sends them: it ends right after the character that
// follows the CR after the marker, however the reply is cut into chunks, and leaves what comes
// later for the next read; without a marker (or without that CR) it reads until the line is
// idle, each chunk restarting the idle time; a NUL byte contributes nothing.
TEST_F(PtyEndToEnd, ReadUntilStopsByTheRules) {
    const std::string config = PrinterSimulator::ConfigReply();
    const size_t mid = config.find("Code Page:") + 5;
    testsupport::ExpectReadUntilCases(sim_, {
        {"identification with LCD type", Reply::Text("LCD Type[1]\r\n\r\nBOOT 1.0 F/W :VR-310 G2.005\r\nMORE"), 1000,
         "F/W", "LCD Type[1]\r\n\r\nBOOT 1.0 F/W :VR-310 G2.005\r\n", "MORE"},
        {"marker split across chunks", Reply::Chunks({config.substr(0, mid), config.substr(mid), "NEXT"}, 60), 1000,
         "Code Page:", config, "NEXT"},
        {"net configuration", Reply::Text(PrinterSimulator::NetConfigReply() + "TAIL"), 1000, "^Y",
         PrinterSimulator::NetConfigReply(), "TAIL"},
        {"CR then LF later", Reply::Chunks({"^Y1\r", "\n", "TAIL"}, 100), 800, "^Y", "^Y1\r\n", "TAIL"},
        {"CR without LF", Reply::Text("F/W :A\r"), 300, "F/W", "F/W :A\r", ""},
        {"empty marker reads to idle", Reply::Chunks({"a\r\n", "b\r\n", "c"}, 60), 400, "", "a\r\nb\r\nc", ""},
        {"idle restarted by each chunk", Reply::Chunks({"1", "2", "3", "4"}, 250), 600, "", "1234", ""},
        {"NUL in the reply", Reply::Text(std::string("AB\0CD\r\n", 7)), 400, "", "ABCD\r\n", ""},
    }, [](VorlaPrinter& p) { return p.OpenPortByName("COM33 (USB)"); });
}

// The other reads over the line, with waits on the test clock so empty reads cost nothing:
// ReadReply takes one chunk (a NUL ends its text), ReadAll and ReadUntilIdle take everything
// already sent, ReadRaw keeps the bytes after a NUL.
TEST_F(PtyEndToEnd, ChunkReadsOverTheLine) {
    VorlaPrinter printer;
    OpenCom33(printer);
    sim_.Send(std::string("AB\0CD", 5));
    clock_.Advance(200);   // all the printer sends is on the line
    EXPECT_EQ(printer.ReadReply(), "AB");

    sim_.Send("one\r\ntwo\r\n");
    clock_.Advance(200);   // all the printer sends is on the line
    EXPECT_EQ(printer.ReadAll(), "one\r\ntwo\r\n");
    EXPECT_EQ(printer.ReadUntilIdle(), "");
    sim_.Send("x\r\n");
    clock_.Advance(200);   // all the printer sends is on the line
    EXPECT_EQ(printer.ReadUntilIdle(), "x\r\n");
    sim_.Send(std::string("1\0002", 3));
    clock_.Advance(200);   // all the printer sends is on the line
    char buffer[17] = {};
    ASSERT_EQ(printer.ReadRaw(buffer, 16), 3);
    EXPECT_EQ(std::string(buffer, 4), std::string("1\0002\0", 4));
    printer.ClosePort();
}

// The identification and settings exchanges the pages run, answered by the simulator's
// built-in replies.
TEST_F(PtyEndToEnd, DefaultRepliesServeThePageExchanges) {
    VorlaPrinter printer;
    OpenCom33(printer);
    printer.SendCommand("\r\n~~INTERNALCOMMANDM5,24\r\n");
    EXPECT_EQ(printer.ReadReply(), PrinterSimulator::kEepromReply);
    printer.SendCommand("\r\n^XGET,CONFIG\r\n");
    EXPECT_EQ(printer.ReadUntil(9000, "Code Page:"), PrinterSimulator::ConfigReply());
    printer.SendCommand("\r\n^XSET,NETCONFIG\r\n");
    EXPECT_EQ(printer.ReadUntil(1000, "^Y"), PrinterSimulator::NetConfigReply());
    for (const char* query : {"\r\n~S,OFFSETX\r\n", "\r\n~S,OFFSETY\r\n", "^XGET,LANGUAGE\r\n", "^XGET,KEYBOARD\r\n"}) {
        printer.SendCommand(query);
        EXPECT_EQ(printer.ReadUntil(1000, "\r\n"), "0\r\n\r\n") << query;
    }
    printer.SendCommand("\r\n~B\r\n");
    EXPECT_EQ(printer.ReadUntil(9000, "\r\n"), PrinterSimulator::kIdentReply);
    printer.ClosePort();
}

// A printer that goes away in the middle of an exchange makes sends and reads fail instead of
// hanging, and the port can no longer be opened.
TEST_F(PtyEndToEnd, UnpluggedPrinterFailsSendsAndReads) {
    VorlaPrinter printer;
    OpenCom33(printer);
    ASSERT_NE(printer.SendCommand("~B"), 0);
    EXPECT_EQ(printer.ReadReply(), PrinterSimulator::kIdentReply);
    sim_.Unplug();
    EXPECT_EQ(printer.SendCommand("~B"), 0);
    EXPECT_EQ(printer.ReadReply(), "");
    EXPECT_EQ(printer.ReadUntil(200, "F/W"), "");
    printer.ClosePort();
    EXPECT_EQ(printer.ReopenLastPort(), 0);
}
