#pragma once
// A clock for reads over a line that the printer simulator paces: the reader's time follows
// the line instead of the machine. While the simulator still has something on its way (a
// command not yet answered, pieces of a reply not yet written) a wait for the line lasts until
// the next piece is there and counts as one piece gap of the line; once the simulator is
// quiet, waits end at once and count in full. So no gap the reader sees between pieces is
// longer than the line's gap, however late the simulator's thread runs: a quiet window longer
// than that gap must gather the pieces into one read. (Pieces that are already there when the
// reader looks count no gap at all, as on a real line read late.)
#include "platform/Clock.h"
#include "tests/support/PrinterSimulator.h"

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace testsupport {

class LineTimeClock : public platform::FakeClock {
public:
    LineTimeClock(const PrinterSimulator& sim, int pieceGapMs) : sim_(sim), gapMs_(pieceGapMs) {}

    int PollFd(int fd, short events, int ms) override {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (const int r = PollNow(fd, events, 0)) return r;
            if (sim_.IsQuiet()) {
                // Whatever the simulator wrote before it fell quiet is readable now.
                if (const int r = PollNow(fd, events, 0)) return r;
                if (ms > 0) Advance(ms);
                return 0;
            }
            // Something is on its way: wait for it (bounded only against a hung simulator).
            if (const int r = PollNow(fd, events, 5)) {
                Advance(std::min(ms, gapMs_));
                return r;
            }
            if (std::chrono::steady_clock::now() >= giveUp) {
                if (ms > 0) Advance(ms);
                return 0;
            }
        }
    }

private:
    static int PollNow(int fd, short events, int ms) {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, ms) > 0 ? p.revents : 0;
    }

    const PrinterSimulator& sim_;
    int gapMs_;
};

}  // namespace testsupport
