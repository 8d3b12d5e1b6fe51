// How long the printer search waits for a printer's identification and where it stops
// reading: on a COM port up to 9000 ms for the "Code Page:" line, then up to 1000 ms for one
// more line; on the network up to 5000 ms between the pieces of the "F/W" reply.
#include "printer/PrinterSearch.h"

#include "platform/Sockets.h"
#include "printer/SelectedAdapter.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::FakePort;
namespace fs = std::filesystem;

namespace {

const std::string kIdent = "\r\n~B\r\n\r\n";

struct Hooks : PrinterSearchHooks {
    std::vector<std::string> rows;
    void ShowStatus(int, const std::string&) override {}
    void ShowRows(const std::vector<std::string>& r) override { rows = r; }
    void ClearList(SearchList) override {}
    void AddToList(SearchList, const std::string&) override {}
    void SelectFirst(SearchList) override {}
    bool AutoBaudRate() override { return false; }
    std::string SelectedBaudRate() override { return "9600"; }
};

// A COM port whose printer answers "~B" with reply pieces, each readable a delay after the one
// before (the first after the question).
struct Piece {
    std::string bytes;
    int delayMs;
};

}  // namespace

TEST(SearchWaits, ComProbeWaitsForTheCodePageLineAndOneLineMore) {
    const std::string head = "BOOT F/W : VR-310 G2.005\r\nCode Page:";
    const struct {
        const char* name;
        std::vector<Piece> pieces;
        bool row;
        size_t unread;
    } cases[] = {
        // The first piece may take almost 9000 ms; after that the second read waits 1000 ms
        // more, and a piece that comes later still is not waited for.
        {"answer after 8000 ms", {{head + " 850\r\n", 8000}}, true, 0},
        {"answer after 11000 ms", {{head + " 850\r\n", 11000}}, false, head.size() + 6},
        // The first read ends with the "Code Page:" line; the second takes a line that comes
        // within 1000 ms and nothing that comes later.
        {"after the code page", {{head, 0}, {" 850\r\n", 0}, {"x\r\n", 500}, {"y\r\n", 2000}}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestClock clock;
        testsupport::SysfsFixture fx;
        fx.AddTty("ttyS0", testsupport::TtyKind::Uart);
        FakePort port;
        port.OnWrite([&](FakePort& p, const std::string& written) {
            if (written != kIdent) return;
            for (const Piece& piece : c.pieces) p.Reply(piece.bytes, piece.delayMs);
        });
        VorlaPrinter printer;
        Hooks hooks;
        PrinterSearch search(printer, hooks);
        const std::vector<std::string> rows = search.Search(1);
        EXPECT_EQ(rows, c.row ? std::vector<std::string>{"COM,VR-310,,9600,,COM1"} : std::vector<std::string>{});
        EXPECT_EQ(port.UnreadBytes(), c.unread);
    }
}

// The network printer's "F/W" reply comes in two pieces 2500 ms apart (on the clock): the
// search still takes it. A search that gave up sooner would list the printer as "Timeout".
TEST(SearchWaits, NetworkProbeWaitsUpTo5000MsBetweenPieces) {
    testsupport::TempDir dir;
    dir.Write("PrinterModel.xml", "<Models>\r\n  <Model Name=\"VR-340\">\r\n    <Resolution>300</Resolution>\r\n</Models>\r\n");
    const fs::path previous = fs::current_path();
    fs::current_path(dir.Path());

    testsupport::TestClock clock;
    testsupport::PrinterSimulator finder;   // answers the broadcast only
    testsupport::PrinterSimulator peer;     // the printer it names, which answers "~B" only
    clock.Connect(finder);
    clock.Connect(peer);
    const int udpPort = finder.StartUdp();
    ASSERT_NE(udpPort, 0);
    const int tcpPort = peer.StartTcp();
    ASSERT_NE(tcpPort, 0);
    peer.ClearRules();
    peer.OnLine("~B", testsupport::Reply::Chunks({"\r\nBOOT 1.00 F/W", " : VR-340 Z1.10\r\n"}, 2500));
    testsupport::SearchAnswer answer;
    answer.tcpPort = tcpPort;
    finder.SetSearchDatagrams({answer.Build(tcpPort)});
    platform::SearchRoute route;
    route.Destination = "127.0.0.1";
    route.DestinationPort = udpPort;
    route.LocalPort = [] {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sin;
        const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0 &&
                        getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len) == 0;
        close(fd);
        return ok ? ntohs(sin.sin_port) : 0;
    }();
    platform::SetSearchRoute(route);
    SetSelectedAdapter(kDefaultAdapter);

    VorlaPrinter printer;
    Hooks hooks;
    PrinterSearch search(printer, hooks);
    const std::vector<std::string> rows = search.Search(2);
    platform::SetSearchRoute({});
    fs::current_path(previous);

    EXPECT_EQ(rows, std::vector<std::string>{"Network,VR-340,300,,127.0.0.1," + std::to_string(tcpPort)});
    const std::string in = peer.Received();
    EXPECT_EQ(in.substr(in.size() - std::min(in.size(), kIdent.size())), kIdent);
}
