// Real lines end to end: the printer simulator over a pseudo-terminal delivers its replies at a
// baud rate, byte by byte or in UART bursts; over TCP it hangs up in the middle of a reply or
// stops reading. The printer connection takes whole replies, does not spin on a dead line, and
// a send to a peer that reads nothing is bounded and gives up on a stop request.
#include "platform/Asker.h"
#include "platform/EventPump.h"
#include "platform/Roots.h"
#include "printer/Identification.h"
#include "printer/KVweb.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using testsupport::PrinterSimulator;
using testsupport::Reply;

namespace {

const std::string kBootReply = "\r\nBOOT 1.00 F/W :VR-310 G2.005\r\n";
const std::string kNativeReply = "\r\nVR-310 G2.005\r\n";

// How the line delivers a reply. The simulator times the pieces on the test clock, so they
// stay as far apart as on the line whatever the machine's load.
struct Delivery {
    const char* what;
    std::function<Reply(const std::string&)> make;
};

const Delivery kDeliveries[] = {
    {"9600 baud, byte by byte", [](const std::string& t) { return Reply::AtBaud(t, 9600); }},
    {"UART bursts of 8 bytes every 8 ms", [](const std::string& t) { return Reply::Bursts(t, 8, 8); }},
};

class LineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        clock.Connect(sim_);
        oldDevRoot_ = platform::DevRoot();
        platform::SetDevRoot(dev_.Path().string());
    }
    void TearDown() override {
        sim_.Stop();
        platform::SetDevRoot(oldDevRoot_);
    }
    void StartPty() {
        ASSERT_FALSE(sim_.StartPty().empty());
        ASSERT_TRUE(sim_.LinkPty(dev_.File("ttyUSB0")));
    }
    // Pumps counted while a read runs: one pass of ReadUntil pumps once (twice every 16th).
    int CountPumps(const std::function<void()>& read) {
        int pumps = 0;
        platform::SetEventPump([&] { ++pumps; });
        read();
        platform::SetEventPump(nullptr);
        return pumps;
    }

    testsupport::TempDir dev_;
    std::string oldDevRoot_;
    testsupport::TestClock clock;   // the simulator answers on it
    PrinterSimulator sim_;
};

// The identification, both reply forms, over a serial line that delivers the replies over
// time: every single read the exchange makes sees the whole reply.
TEST_F(LineEndToEnd, IdentificationOverASlowSerialLine) {
    StartPty();
    for (const auto& d : kDeliveries) {
        for (const std::string& ident : {kBootReply, kNativeReply}) {
            SCOPED_TRACE(std::string(d.what) + (ident == kBootReply ? ", boot loader" : ", native"));
            sim_.ClearRules();
            sim_.OnLine("~~INTERNALCOMMANDM5,24", d.make("EEPROM[24]=104\r\n"));
            sim_.OnLine("^XSET,LCDTYPE,", Reply::None());
            sim_.OnLine("~B", d.make(ident));
            VorlaPrinter printer;
            ASSERT_NE(printer.OpenPortByName("COM33"), 0);
            IdentifyHooks hooks;
            EXPECT_TRUE(IdentifyPrinterExchange(printer, hooks));
            EXPECT_EQ(printer.Resolution, "203");
            EXPECT_EQ(printer.IdentText, "VR-310 G2.005");
            EXPECT_EQ(printer.BootMode, ident == kBootReply);
            // The reply to the LCD-type line's "~B" may still be on the line: not a fault here.
            sim_.DiscardUnread();
        }
    }
}

// A status code that arrives in two pieces is one reply.
TEST_F(LineEndToEnd, ReplyInPiecesIsOneRead) {
    StartPty();
    for (const auto& d : kDeliveries) {
        SCOPED_TRACE(d.what);
        sim_.ClearRules();
        sim_.OnLine("~S,CHECK", d.make("\r\n00\r\n"));
        VorlaPrinter printer;
        ASSERT_NE(printer.OpenPortByName("COM33"), 0);
        printer.SendCommand("\r\n~S,CHECK\r\n");
        EXPECT_EQ(printer.ReadReply(), "\r\n00\r\n");
        printer.ClosePort();
    }
}

// After a hang-up, ReadUntil keeps the pace of idle reads until its idle limit (on the test
// clock: a few hundred passes over 9 s, where a spinning loop makes tens of thousands).
TEST_F(LineEndToEnd, ReadUntilDoesNotSpinOnAHungUpPtyOrAClosedPeer) {
    StartPty();
    const int tcpPort = sim_.StartTcp();
    ASSERT_NE(tcpPort, 0);
    for (bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "closed TCP peer" : "hung-up pty");
        VorlaPrinter printer;
        ASSERT_NE(tcp ? printer.OpenNetworkPort("127.0.0.1", tcpPort) : printer.OpenPortByName("COM33"), 0);
        if (tcp) {
            ASSERT_TRUE(sim_.WaitForConnections(1));
            sim_.DropConnections();
            // The printer's close has reached this end: the socket reads end of file.
            pollfd p{printer.Port.Socket.TcpSocket, POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 5000), 1);
        } else {
            sim_.Unplug();
        }
        const int64_t before = clock.NowMs();
        const int pumps = CountPumps([&] { EXPECT_EQ(printer.ReadUntil(9000, "F/W"), ""); });
        EXPECT_GE(clock.NowMs() - before, 9000);
        EXPECT_LE(pumps, 2 * (9000 / 10) + 4);
        printer.ClosePort();
    }
}

// A network printer that closes the connection in the middle of its reply: what came is read.
TEST_F(LineEndToEnd, HangUpInTheMiddleOfAReplyKeepsWhatCame) {
    const int tcpPort = sim_.StartTcp();
    ASSERT_NE(tcpPort, 0);
    sim_.OnLine("~B", Reply::HangUpAfter(kBootReply, 12));
    VorlaPrinter printer;
    ASSERT_NE(printer.OpenNetworkPort("127.0.0.1", tcpPort), 0);
    printer.SendCommand("\r\n~B\r\n");
    pollfd p{printer.Port.Socket.TcpSocket, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);   // the first part is there
    EXPECT_EQ(printer.ReadUntil(300, "F/W"), kBootReply.substr(0, 12));
    printer.ClosePort();
}

// Closing after a TCP open and a later open by number leaves no connection behind: the
// printer's end sees the connection closed.
TEST_F(LineEndToEnd, CloseEndsTheConnectionWhateverTheKind) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sin;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sin), sizeof sin), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&sin), &len), 0);
    const std::string port = std::to_string(ntohs(sin.sin_port));
    testsupport::FakePort fake;   // LPT1 is a scripted device
    for (bool byNumberFirst : {true, false}) {
        SCOPED_TRACE(byNumberFirst ? "OpenTcp, OpenByNumber, Close" : "OpenTcp, Close");
        KVweb com;
        ASSERT_TRUE(com.OpenTcp("127.0.0.1", port));
        const int printerEnd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(printerEnd, 0);
        if (byNumberFirst) com.OpenByNumber("0");
        com.Close();
        EXPECT_FALSE(com.Socket.IsConnected());
        EXPECT_EQ(fake.OpenCount(), 0);
        pollfd p{printerEnd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        char c;
        EXPECT_EQ(::recv(printerEnd, &c, 1, MSG_DONTWAIT), 0) << "the connection was closed";
        ::close(printerEnd);
    }
    ::close(listener);
}

// A send to a peer that accepts and never reads is bounded like a device write: the first
// stalled send after the open gives up silently after 20 s, later ones ask; and a stop request
// ends a stalled send at once.
TEST_F(LineEndToEnd, SendToAPeerThatStoppedReadingIsBounded) {
    sim_.SetTcpReceiveBuffer(4096);
    const int tcpPort = sim_.StartTcp();
    ASSERT_NE(tcpPort, 0);
    sim_.HoldInput(true);
    struct Asked : platform::Asker {
        bool AskYesNo(const std::string& caption, const std::string&) override {
            captions.push_back(caption);
            return false;
        }
        std::vector<std::string> captions;
    } asked;
    platform::SetAsker(&asked);

    KVweb com;
    ASSERT_TRUE(com.OpenTcp("127.0.0.1", std::to_string(tcpPort)));
    const std::string block(64 * 1024, 'x');
    int result = 1;
    int64_t waited = 0;
    for (int i = 0; i < 1000 && result == 1; ++i) {
        com.FirstWriteSinceOpen = true;   // every write counts as the first after the open
        const int64_t before = clock.NowMs();
        result = com.Write(block.data(), static_cast<int>(block.size()));
        waited = clock.NowMs() - before;
    }
    EXPECT_EQ(result, 0);
    EXPECT_GE(waited, 20000);
    EXPECT_TRUE(asked.captions.empty()) << "the first write since the open gives up silently";

    com.FirstWriteSinceOpen = false;
    EXPECT_EQ(com.Write(block.data(), static_cast<int>(block.size())), 0);
    EXPECT_EQ(asked.captions, std::vector<std::string>{"IO Error (ERROR_IO_PENDING)"});

    std::atomic<bool> stop{true};
    com.StopRequest = &stop;
    const int64_t before = clock.NowMs();
    EXPECT_EQ(com.Write(block.data(), static_cast<int>(block.size())), 0);
    EXPECT_LE(clock.NowMs() - before, 100);
    EXPECT_EQ(asked.captions.size(), 1u);
    platform::SetAsker(nullptr);
    com.Close();
}

}  // namespace
