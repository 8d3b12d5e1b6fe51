#pragma once
// Printer simulators reachable the three ways the update page finds printers: USB printer
// class devices and USB serial ports of a fixture device tree whose nodes are the simulators'
// ptys, and TCP on 127.0.0.1 with the broadcast search routed to loopback. Each answers on the
// test clock it is given.
#include "platform/Sockets.h"
#include "printer/SelectedAdapter.h"
#include "printer/strConnPara.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace updatetest {

inline int FreeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sin;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len) == 0;
    ::close(fd);
    return ok ? ntohs(sin.sin_port) : 0;
}

class SimulatedPrinters {
public:
    explicit SimulatedPrinters(testsupport::TestClock& clock)
        : clock_(clock), previousDir_(std::filesystem::current_path()) {
        models_.Write("PrinterModel.xml", "<Model Name=\"VR-310\">\r\n<Resolution>300</Resolution>\r\n");
        std::filesystem::current_path(models_.Path());
    }
    ~SimulatedPrinters() {
        platform::SetSearchRoute({});
        for (auto& s : sims) s->Stop();
        std::filesystem::current_path(previousDir_);
    }

    // A USB printer "Vorla Sim<n>#SIM<n>" on /dev/usb/lp<n>.
    testsupport::PrinterSimulator& AddUsb(int n) {
        auto& sim = Add();
        fixture.AddUsbPrinter({n, "7a2c", "0001", "SIM" + std::to_string(n), "Vorla Sim" + std::to_string(n),
                               "1-" + std::to_string(n + 1)});
        EXPECT_FALSE(sim.StartPty().empty());
        EXPECT_TRUE(sim.LinkPty(fixture.DevRoot() + "/usb/lp" + std::to_string(n)));
        return sim;
    }
    static std::string UsbText(int n) { return "Vorla Sim" + std::to_string(n) + "#SIM" + std::to_string(n); }

    // A USB serial adapter ttyUSB<n>, listed as "COM<33 + n> (USB)".
    testsupport::PrinterSimulator& AddCom(int n) {
        auto& sim = Add();
        fixture.AddTty("ttyUSB" + std::to_string(n), testsupport::TtyKind::UsbAdapter);
        EXPECT_FALSE(sim.StartPty().empty());
        EXPECT_TRUE(sim.LinkPty(fixture.DevRoot() + "/ttyUSB" + std::to_string(n)));
        return sim;
    }

    // A network printer on 127.0.0.1; the first one also answers the broadcast search for all.
    testsupport::PrinterSimulator& AddNet() {
        auto& sim = Add();
        const int port = sim.StartTcp();
        EXPECT_NE(port, 0);
        netPorts.push_back(port);
        if (!searchResponder_) {
            searchResponder_ = &sim;
            const int udp = sim.StartUdp();
            platform::SearchRoute route;
            route.Destination = "127.0.0.1";
            route.DestinationPort = udp;
            route.LocalPort = FreeUdpPort();
            platform::SetSearchRoute(route);
            SetSelectedAdapter(kDefaultAdapter);
        }
        std::vector<std::string> answers;
        for (int p : netPorts) {
            testsupport::SearchAnswer a;
            a.tcpPort = p;
            answers.push_back(a.Build(p));
        }
        searchResponder_->SetSearchDatagrams(answers);
        return sim;
    }

    // The network printer that answers the broadcast search (nullptr before the first AddNet).
    testsupport::PrinterSimulator* SearchResponder() const { return searchResponder_; }

    testsupport::SysfsFixture fixture;
    std::vector<std::unique_ptr<testsupport::PrinterSimulator>> sims;
    std::vector<int> netPorts;

private:
    testsupport::PrinterSimulator& Add() {
        sims.push_back(std::make_unique<testsupport::PrinterSimulator>());
        clock_.Connect(*sims.back());
        return *sims.back();
    }
    testsupport::TestClock& clock_;
    testsupport::TempDir models_;
    std::filesystem::path previousDir_;
    testsupport::PrinterSimulator* searchResponder_ = nullptr;
};

}  // namespace updatetest
