#pragma once
// The real clock, except that every reading of the time first lets the printer simulator
// finish what the host sent it. The printer link reads the time just before each read, so a
// read with a short time-out (10 ms on a network socket) finds the whole answer in place
// however slowly the simulator's thread is scheduled, while the production timing stays.
#include "platform/Clock.h"
#include "tests/support/PrinterSimulator.h"

#include <chrono>
#include <thread>

namespace testsupport {

class QuietPrinterClock : public platform::Clock {
public:
    explicit QuietPrinterClock(const PrinterSimulator& sim) : sim_(sim) {}
    int64_t NowMs() override {
        sim_.WaitQuiet();
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

private:
    const PrinterSimulator& sim_;
};

}  // namespace testsupport
