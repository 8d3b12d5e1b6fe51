#pragma once
// A fake clock that runs an action once its time has come (checked after each sleep): the
// device recovers, vanishes or changes at a chosen moment of a wait.
#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace testsupport {

class TriggerClock : public platform::FakeClock {
public:
    void SleepMs(int ms) override {
        FakeClock::SleepMs(ms);
        if (action_ && NowMs() >= when_) std::exchange(action_, nullptr)();
    }
    void At(int64_t when, std::function<void()> action) {
        when_ = when;
        action_ = std::move(action);
    }

private:
    int64_t when_ = 0;
    std::function<void()> action_;
};

}  // namespace testsupport
