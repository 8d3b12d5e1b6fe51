#pragma once
// A printer queue of a private spooler whose device is the printer simulator over TCP on
// 127.0.0.1, for tests of the "Windows printer" kind. Needs what PrivateCups needs.
#include "tests/support/PrinterSimulator.h"
#include "tests/support/PrivateCups.h"

#include <string>

namespace testsupport {

struct QueueToSimulator {
    // Starts the simulator (without its default answers) and the scheduler with one raw queue
    // named `queue`; false with `why` set when that failed.
    bool Start(const std::string& queue, std::string& why) {
        sim.ClearRules();
        const int tcp = sim.StartTcp();
        if (tcp == 0) {
            why = "the simulator cannot listen";
            return false;
        }
        return cups.Start(why) && cups.AddRawQueue(queue, "socket://127.0.0.1:" + std::to_string(tcp), why);
    }

    PrinterSimulator sim;
    PrivateCups cups;
};

}  // namespace testsupport
