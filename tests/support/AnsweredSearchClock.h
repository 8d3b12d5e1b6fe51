#pragma once
// The clock in use, except that every pause first waits until the simulator has answered each
// search question it was sent. The search's receives wait in real time and it gives up after
// two empty ones, so a simulator thread slowed by a busy machine must not make it miss answers.
#include "platform/Clock.h"
#include "tests/support/PrinterSimulator.h"

namespace testsupport {

class AnsweredSearchClock : public platform::Clock {
public:
    explicit AnsweredSearchClock(const PrinterSimulator& responder)
        : responder_(responder), base_(platform::GetClock()), scope_(this) {}
    int64_t NowMs() override { return base_.NowMs(); }
    void SleepMs(int ms) override {
        responder_.WaitForSearchAnswersSent();
        base_.SleepMs(ms);
    }
    int PollFd(int fd, short events, int ms) override { return base_.PollFd(fd, events, ms); }

private:
    const PrinterSimulator& responder_;
    platform::Clock& base_;
    platform::ScopedClock scope_;
};

}  // namespace testsupport
