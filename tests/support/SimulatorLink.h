#pragma once
// Makes the printer simulator the current printer, the way a page reaches it: over a real
// pseudo-terminal as serial port COM33 (a link ttyUSB0 in the fixture device folder), or over
// TCP on 127.0.0.1 as a network printer.
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"

#include <string>

namespace testsupport {

enum class Link { Pty, Tcp };

inline const char* LinkName(Link link) { return link == Link::Pty ? "pty" : "tcp"; }

// Starts the simulator on the link and records it as the current printer; false when the
// simulator could not be started or linked.
inline bool MakeSimulatorCurrent(PrinterSimulator& sim, Link link, const std::string& devRoot) {
    LastConnectionRecord record;
    if (link == Link::Pty) {
        if (sim.StartPty().empty() || !sim.LinkPty(devRoot + "/ttyUSB0")) return false;
        record.Kind = 2;
        record.Name = "COM33";
    } else {
        const int port = sim.StartTcp();
        if (port == 0) return false;
        record.Kind = 3;
        record.IpAddress = "127.0.0.1";
        record.NetPort = port;
    }
    SetLastConnection(record);
    return true;
}

}  // namespace testsupport
