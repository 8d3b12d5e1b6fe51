// The printer connection end to end over TCP on 127.0.0.1, against the printer simulator.
#include "printer/VorlaPrinter.h"
#include "tests/support/EndToEndChecks.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

using testsupport::PrinterSimulator;
using testsupport::Reply;

namespace {

class TcpEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.Connect(sim_);
        port_ = sim_.StartTcp();
        ASSERT_NE(port_, 0);
    }
    void Open(VorlaPrinter& printer) { ASSERT_NE(printer.OpenNetworkPort("127.0.0.1", port_), 0); }

    testsupport::TestClock clock_;   // the simulator answers on it
    PrinterSimulator sim_;
    int port_ = 0;
};

}  // namespace

// Each send reaches the printer as one unchanged chunk (a command with one CR LF added), a
// large block arrives whole, and the page's reopen of the current printer connects again.
TEST_F(TcpEndToEnd, SendsArriveUnchangedAndReopenConnectsAgain) {
    sim_.ClearRules();
    VorlaPrinter printer;
    Open(printer);
    EXPECT_EQ(printer.GetPortType(), "Network");
    EXPECT_EQ(printer.GetPortDescription(), "127.0.0.1 : " + std::to_string(port_));

    const std::string raw("\x00\x01\xff\r\n", 5);
    testsupport::ExpectOneChunkPerSend(sim_, {
        {[&] { return printer.SendCommand("\r\n~B\r\n"); }, "\r\n~B\r\n\r\n"},
        {[&] { return printer.SendData(raw.data(), static_cast<int>(raw.size())); }, raw},
        {[&] { return printer.SendByte(0x00); }, std::string(1, '\0')},
    });

    std::string block;
    for (int i = 0; i < 1024 * 1024; ++i) block += static_cast<char>(i * 13 + i / 1000);
    size_t before = sim_.ReceivedBytes();
    EXPECT_EQ(printer.SendData(block.data(), static_cast<int>(block.size())), 1);
    ASSERT_TRUE(sim_.WaitForBytes(before + block.size()));
    EXPECT_TRUE(sim_.Received().substr(before) == block);
    printer.ClosePort();

    sim_.ClearRecord();
    VorlaPrinter page;
    ASSERT_NE(page.ReopenLastPort(), 0);
    EXPECT_NE(page.SendCommand("~B"), 0);
    ASSERT_TRUE(sim_.WaitForConnections(2));
    ASSERT_TRUE(sim_.WaitForLine("~B"));
    EXPECT_EQ(sim_.Record().back().connection, 2);
    page.ClosePort();
}

// ReadUntil over a socket follows the same stop rules as over a serial line.
TEST_F(TcpEndToEnd, ReadUntilStopsByTheRules) {
    const std::string config = PrinterSimulator::ConfigReply();
    const size_t mid = config.find("Code Page:") + 4;
    testsupport::ExpectReadUntilCases(sim_, {
        {"marker split across chunks", Reply::Chunks({config.substr(0, mid), config.substr(mid) + "NEXT"}, 60), 1000,
         "Code Page:", config + "NEXT", ""},
        {"CR then LF later", Reply::Chunks({"F/W :A\r", "\nTAIL"}, 100), 800, "F/W", "F/W :A\r\nTAIL", ""},
        {"idle restarted by each chunk", Reply::Chunks({"1", "2", "3", "4"}, 250), 600, "", "1234", ""},
        {"NUL ends a chunk's text", Reply::Chunks({std::string("AB\0X", 4), "CD\r\n"}, 100), 400, "", "ABCD\r\n", ""},
    }, [this](VorlaPrinter& p) { return p.OpenNetworkPort("127.0.0.1", port_); });
}

// The identification and settings exchanges over the network with the built-in replies, and
// the reads that end after empty reads of 10 ms each.
TEST_F(TcpEndToEnd, PageExchangesAndChunkReads) {
    VorlaPrinter printer;
    Open(printer);
    printer.SendCommand("\r\n^XGET,CONFIG\r\n");
    EXPECT_EQ(printer.ReadUntil(9000, "Code Page:"), PrinterSimulator::ConfigReply());
    printer.SendCommand("\r\n^XSET,NETCONFIG\r\n");
    EXPECT_EQ(printer.ReadUntil(1000, "^Y"), PrinterSimulator::NetConfigReply());
    printer.SendCommand("\r\n~S,OFFSETX\r\n");
    EXPECT_EQ(printer.ReadUntil(1000, "\r\n"), "0\r\n\r\n");

    printer.SendCommand("\r\n~~INTERNALCOMMANDM5,24\r\n");
    clock_.Advance(200);   // all the printer sends is on the line
    EXPECT_EQ(printer.ReadReply(), PrinterSimulator::kEepromReply);
    EXPECT_EQ(printer.ReadReply(), "");

    sim_.OnLine("LIST", Reply::Chunks({"one\r\n", "two\r\n"}, 20));
    printer.SendCommand("LIST");
    clock_.Advance(200);   // all the printer sends is on the line
    EXPECT_EQ(printer.ReadAll(), "one\r\ntwo\r\n");
    printer.SendCommand("LIST");
    clock_.Advance(200);   // all the printer sends is on the line
    EXPECT_EQ(printer.ReadUntilIdle(), "one\r\ntwo\r\n");
    EXPECT_EQ(printer.ReadUntilIdle(), "");
    printer.ClosePort();
}

// A refused connection still makes the address the current printer; a printer that drops the
// connection makes sends fail and reads come back empty, without hanging.
TEST_F(TcpEndToEnd, RefusedAndDroppedConnections) {
    // A port held by a socket that does not listen: connections to it are refused, and no other
    // test running at the same time can be given it meanwhile.
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int closedPort = ntohs(address.sin_port);
    VorlaPrinter printer;
    EXPECT_EQ(printer.OpenNetworkPort("127.0.0.1", closedPort), 0);
    LastConnectionRecord last = GetLastConnection();
    EXPECT_EQ(last.Kind, 3);
    EXPECT_EQ(last.IpAddress, "127.0.0.1");
    EXPECT_EQ(last.NetPort, closedPort);
    EXPECT_EQ(printer.GetPortDescription(), "127.0.0.1 : " + std::to_string(closedPort));
    EXPECT_EQ(printer.SendCommand("~B"), 0);
    ::close(held);

    Open(printer);
    ASSERT_TRUE(sim_.WaitForConnections(1));
    sim_.DropConnections();
    int sent = 1;
    for (int i = 0; i < 200 && sent; ++i) sent = printer.SendCommand("~B");
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(printer.ReadReply(), "");
    EXPECT_EQ(printer.ReadUntil(100, "F/W"), "");
    printer.ClosePort();
}
