// Network transport and the broadcast printer search, against the printer simulator on
// 127.0.0.1. The search's destination is pointed at loopback; nothing leaves the machine.
#include "platform/Sockets.h"
#include "printer/Discovery.h"
#include "printer/SelectedAdapter.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::PrinterSimulator;
using testsupport::SearchAnswer;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// A port on 127.0.0.1 that nothing listens on right now.
int FreePort(int type) {
    // Binding with port 0 (sin is zeroed) lets the system choose an unused port, which getsockname
    // reads back. If bind or getsockname fails, the result stays 0. The socket is closed before
    // returning, so the port is only known to be free at that moment and nothing listens on it.
    // The refused-connection case in OpenByHostAndPortText relies on that.
    int fd = socket(AF_INET, type, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(kLoopback);
    socklen_t len = sizeof sin;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len) == 0)
        port = ntohs(sin.sin_port);
    close(fd);
    return port;
}

std::string Answer(const std::string& line4, const std::string& port, const std::string& line6 = "GW 0.0.0.0") {
    return "PRINTER\r\nalias\r\nSERIAL1\r\n" + line4 + "\r\n" + port + "\r\n" + line6 + "\r\nModel:VR-310\r\n";
}

// Points the search at the simulator's responder on loopback, from a free local port.
class NetworkSearch : public ::testing::Test {
protected:
    // The clock is connected to the simulator before anything starts, so the simulator's timing
    // runs on the test clock. The UDP responder must be running before the route is set, because
    // the route needs its port.
    void SetUp() override {
        clock_.Connect(sim_);
        udpPort_ = sim_.StartUdp();
        ASSERT_NE(udpPort_, 0);
        platform::SearchRoute route;
        route.Destination = "127.0.0.1";
        route.DestinationPort = udpPort_;
        route.LocalPort = FreePort(SOCK_DGRAM);
        platform::SetSearchRoute(route);
        SetSelectedAdapter(kDefaultAdapter);
    }
    // Resets the route and the adapter, so later tests do not inherit a search aimed at loopback.
    void TearDown() override {
        platform::SetSearchRoute({});
        SetSelectedAdapter(kDefaultAdapter);
    }
    PrinterSimulator sim_;
    testsupport::TestClock clock_;
    int udpPort_ = 0;
};

}  // namespace

// Each case gives the data and how many of its bytes the parse may look at. The cases cover where
// the port line is found, how it is cut, when it is rejected, and how the byte count bounds the
// scan.
TEST(SearchAnswerParse, PortLineIsTakenOnlyWithinTheAnswer) {
    const std::string normal = Answer("IP Address: 10.0.0.9", "9100");
    struct Case { const char* name; std::string data; size_t count; bool ok; std::string port; };
    std::vector<Case> cases = {
        {"normal", normal, normal.size(), true, "9100"},
        {"line 4 shorter than 12 bytes: the port comes from line 6",
         Answer("10.0.0.9", "9100", "6000"), std::string::npos, true, "6000"},
        {"a port line of 12 characters is cut to 9", Answer("IP Address: 1", "123456789012"), std::string::npos, true, "123456789"},
        {"no CR LF after the port line", "PRINTER\r\na\r\ns\r\nIP Address: 1\r\n9100", std::string::npos, false, ""},
        {"only three lines", "PRINTER\r\na\r\ns\r\n", std::string::npos, false, ""},
        {"empty", "", 0, false, ""},
        {"empty port line", Answer("IP Address: 1", ""), std::string::npos, false, ""},
        {"port line not a number", Answer("IP Address: 1", "91x0"), std::string::npos, false, ""},
        {"separator in the port line", Answer("IP Address: 1", "91,00"), std::string::npos, false, ""},
        {"negative port line", Answer("IP Address: 1", "-9100"), std::string::npos, false, ""},
        {"count ends before the port line's CR LF", normal, normal.find("9100") + 4, false, ""},
        {"count ends inside the skipped 12 bytes", normal, normal.find("IP Add") + 3, false, ""},
        {"NUL bytes in earlier lines", std::string("PRINTER\r\nal\0as\r\nS\0\r\nIP Address: 1\r\n9100\r\nx\r\n", 42),
         std::string::npos, true, "9100"},
        {"lone CR and LF are no pairs", "P\r\na\rb\nc\r\ns\r\nIP Address: 1\r\n8100\r\nx\r\n", std::string::npos, true, "8100"},
    };
    // Only the first 1023 bytes are scanned: the fifth pair counts when its LF is byte 1022.
    const std::string head = "P\r\na\r\ns\r\nIP Address: 1\r\n";
    // head is 24 bytes, so within is 24 + 997 nines + CR LF = 1023 bytes, with the fifth LF at
    // byte 1022. across is 1024 bytes, with that LF at byte 1023, outside the scan. The 997-digit
    // port line is cut to 9 digits, as in the 12-character case.
    std::string within = head + std::string(1023 - head.size() - 2, '9') + "\r\n";
    std::string across = head + std::string(1024 - head.size() - 2, '9') + "\r\n";
    cases.push_back({"fifth pair ends at byte 1022", within, within.size(), true, "999999999"});
    cases.push_back({"fifth pair across the 1023-byte limit", across, across.size(), false, ""});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // npos in a case stands for the whole string.
        size_t count = c.count == std::string::npos ? c.data.size() : c.count;
        // The "stale" start value shows that the parse writes port in every case: the port on
        // success, "" on failure.
        std::string port = "stale";
        EXPECT_EQ(ParseSearchAnswerPort(c.data.data(), count, port), c.ok);
        EXPECT_EQ(port, c.port);
    }
}

// The search hands back entries as "address,port", using the TCP port named in the simulator's
// answer. The connection made from such an entry then carries a command and its reply.
TEST_F(NetworkSearch, FindsTheSimulatorAndConnectsToItsTcpPort) {
    int tcpPort = sim_.StartTcp();
    ASSERT_NE(tcpPort, 0);
    VorlaPrinter printer;
    auto list = printer.GetNetworkPrinterList();
    ASSERT_EQ(list, std::vector<std::string>{"127.0.0.1," + std::to_string(tcpPort)});
    ASSERT_TRUE(sim_.WaitForQuestions(1));
    EXPECT_EQ(sim_.Questions(), std::vector<std::string>{"Where is Vorla Printer?"});

    ASSERT_NE(printer.OpenNetworkPort("127.0.0.1", tcpPort), 0);
    EXPECT_NE(printer.SendCommand("~B"), 0);
    std::string reply;
    // The reply may come after the first reads, so up to 200 reads are tried until one returns
    // text.
    for (int i = 0; i < 200 && reply.empty(); ++i) reply = printer.ReadReply();
    EXPECT_EQ(reply, PrinterSimulator::kIdentReply);
    printer.ClosePort();
}

TEST_F(NetworkSearch, EveryAddressKeepsThePortOfItsOwnAnswer) {
    // The literal's 13 characters plus its closing NUL make 14 bytes. The datagram begins with 'P'
    // but has no usable port, and the expected list shows it adds no entry.
    const std::string binary("P\0\r\n\xff\r\n\r\n\r\n\r\n", 14);
    sim_.SetSearchDatagrams({
        "Not an answer\r\na\r\ns\r\nIP Address: 1\r\n1111\r\n",   // ignored: does not begin with 'P'
        Answer("IP Address: 1", "9100"),
        "PRINTER\r\nalias\r\n",                                  // cut: no port line
        Answer("IP Address: 1", "9bad"),                         // port line not a number
        binary,
        Answer("10.0.0.9", "9101", "9102"),                         // short line 4: port from line 6
        Answer("IP Address: 1", "9100"),                         // the same printer again
    });
    VorlaPrinter printer;
    auto list = printer.GetNetworkPrinterList();
    // Only three datagrams yield entries, and one entry is kept per usable answer, so the repeated
    // 9100 appears twice. The address is the answer's sender, which is loopback here.
    const std::vector<std::string> want = {"127.0.0.1,9100", "127.0.0.1,9102", "127.0.0.1,9100"};
    EXPECT_EQ(list, want);

    // The walk of the last search starts again only with a new search.
    std::string address, port;
    // GetNetworkPrinterList has already walked every answer, so this step returns false and both
    // outputs stay empty.
    EXPECT_FALSE(printer.Port.FindNextNet(address, port));
    EXPECT_EQ(address, "");
    EXPECT_EQ(port, "");
}

TEST_F(NetworkSearch, SilenceOrAnUnusableAdapterEndsEmpty) {
    // With no answers the list is empty, but the question was still sent, as WaitForQuestions
    // shows.
    sim_.SetSearchDatagrams({});
    VorlaPrinter printer;
    EXPECT_TRUE(printer.GetNetworkPrinterList().empty());
    ASSERT_TRUE(sim_.WaitForQuestions(1));

    // An adapter address that is not local cannot be bound: nothing is sent at all.
    sim_.SetSearchAnswer(SearchAnswer{});
    // Clears the recorded questions, so the final check counts only the two unusable adapters.
    sim_.ClearRecord();
    SetSelectedAdapter("192.0.2.77");
    EXPECT_TRUE(printer.GetNetworkPrinterList().empty());
    SetSelectedAdapter("not an address");
    EXPECT_TRUE(printer.GetNetworkPrinterList().empty());
    EXPECT_TRUE(sim_.Questions().empty());

    // The loopback adapter chosen by its address finds the printer.
    SetSelectedAdapter("127.0.0.1");
    EXPECT_EQ(printer.GetNetworkPrinterList().size(), 1u);
}

TEST(NetworkTcp, LocalHostNames) {
    struct Case { const char* host; bool local; };
    const Case cases[] = {{nullptr, true}, {"", true}, {"localhost", true}, {"LocalHost", true},
                          {"127.0.0.1", true}, {"127.0.0.2", false}, {"localhost.", false},
                          {"localhos", false}, {"xlocalhost", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host ? c.host : "(null)");
        EXPECT_EQ(WgSocket::IsLocalHost(c.host), c.local);
    }
}

// The port text must be a whole number from 1 to 65535. Empty, non-numeric, 0, 65536 and
// overflowing text all fail, as does a port where nothing listens.
TEST(NetworkTcp, OpenByHostAndPortText) {
    PrinterSimulator sim;
    int port = sim.StartTcp();
    ASSERT_NE(port, 0);
    const std::string text = std::to_string(port);
    struct Case { const char* host; std::string port; bool ok; };
    const Case cases[] = {
        {"localhost", text, true}, {"LOCALHOST", text, true}, {"", text, true}, {"127.0.0.1", text, true},
        {"127.0.0.1", "", false}, {"127.0.0.1", "abc", false}, {"127.0.0.1", "0", false},
        {"127.0.0.1", "65536", false}, {"127.0.0.1", "99999999999", false},
        {"127.0.0.1", std::to_string(FreePort(SOCK_STREAM)), false},   // refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " : " + c.port);
        TCom com;
        // Kind starts at 0 for each case, so the check sees what OpenTcp itself set: 2 on success,
        // unchanged on failure.
        com.Kind = 0;
        EXPECT_EQ(com.OpenTcp(c.host, c.port), c.ok);
        EXPECT_EQ(com.Kind, c.ok ? 2 : 0);
        com.Close();
    }
}

TEST(NetworkTcp, ReceiveWaitsTenMillisecondsAndAClosedPeerIsNoCrash) {
    PrinterSimulator sim;
    sim.ClearRules();   // a silent printer
    int port = sim.StartTcp();
    ASSERT_NE(port, 0);
    WgSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", port));

    timeval tv{};
    socklen_t len = sizeof tv;
    ASSERT_EQ(getsockopt(socket.TcpSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, &len), 0);
    // The system reports the time-out rounded up to its timer tick.
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_GE(tv.tv_usec, 10000);
    EXPECT_LT(tv.tv_usec, 20000);

    char buffer[64];
    int count = -1;
    EXPECT_FALSE(socket.Receive(buffer, sizeof buffer, count));   // nothing came within the time-out
    EXPECT_EQ(count, 0);

    ASSERT_TRUE(sim.WaitForConnections(1));
    sim.DropConnections();
    // Writing into a connection the printer closed fails; it must not end the process.
    bool failed = false;
    // The first sends after the peer's close can still be accepted locally, and a later one fails
    // once the close is noticed, so up to 200 tries are made.
    for (int i = 0; i < 200 && !failed; ++i) failed = !socket.Send("0123456789", 10);
    EXPECT_TRUE(failed);
    socket.Disconnect();
    EXPECT_FALSE(socket.IsConnected());
    // With no connection, Receive reports success with a count of 0, unlike the time-out above,
    // which returned false.
    EXPECT_TRUE(socket.Receive(buffer, sizeof buffer, count));   // no connection: nothing, no error
    EXPECT_EQ(count, 0);
}
