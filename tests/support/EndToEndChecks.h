#pragma once
// Checks shared by the end-to-end tests of the printer connection against the simulator, which
// answers on a test clock.
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct SendStep {
    std::function<int()> send;
    std::string arrives;
};

// Runs the sends one after another, each once the previous one has arrived, and checks that each
// succeeded and reached the printer as exactly one unchanged chunk.
inline void ExpectOneChunkPerSend(PrinterSimulator& sim, const std::vector<SendStep>& steps) {
    std::vector<std::string> expected;
    for (const auto& s : steps) {
        size_t before = sim.ReceivedBytes();
        EXPECT_NE(s.send(), 0);
        ASSERT_TRUE(sim.WaitForBytes(before + s.arrives.size()));
        expected.push_back(s.arrives);
    }
    EXPECT_EQ(sim.Chunks(), expected);
}

// One reply script for VorlaPrinter::ReadUntil: the printer answers the line "Q" with `reply`.
struct ReadUntilCase {
    const char* what;
    Reply reply;
    int timeoutMs;
    std::string marker;
    std::string result;
    std::string left;   // what a read right after finds
};

// Opens a fresh printer object with `open` for every case, sends "Q", reads until the marker and
// checks the text; then checks that what followed the stop was left for the next read.
inline void ExpectReadUntilCases(PrinterSimulator& sim, const std::vector<ReadUntilCase>& cases,
                                 const std::function<int(VorlaPrinter&)>& open) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.ClearRules();
        sim.OnLine("Q", c.reply);
        VorlaPrinter printer;
        ASSERT_NE(open(printer), 0);
        printer.SendCommand("Q");
        EXPECT_EQ(printer.ReadUntil(c.timeoutMs, c.marker), c.result);
        if (!c.left.empty()) {
            EXPECT_EQ(printer.ReadReply(), c.left);
        } else {
            // Nothing may follow: the printer has nothing left to send, and a read finds nothing.
            EXPECT_EQ(sim.NextDueMs(), ClockPeer::kNothingDue);
            EXPECT_EQ(printer.ReadReply(), "");
        }
        printer.ClosePort();
    }
}

}  // namespace testsupport
