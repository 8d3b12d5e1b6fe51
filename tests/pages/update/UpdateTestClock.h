#pragma once
// A clock for the update tests: pauses cost no real time and may be taken from several
// worker threads at once; waits on a descriptor still give the far end (the simulator on its
// own thread) a short real moment to answer before the wait counts as over. Real time passes
// on it too, so a wait that blocks elsewhere (a socket's receive time-out) still ends.
// A test may put a gate before every skipped pause, so that the far end's answers are in
// place before the code under test moves on past the pause.
#include "platform/Clock.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class UpdateTestClock : public platform::Clock {
public:
    int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + now_.load();
    }
    void SleepMs(int ms) override {
        std::function<void()> gate;
        {
            std::lock_guard<std::mutex> lock(m_);
            gate = gate_;
        }
        if (gate) gate();
        if (ms > 0) now_ += ms;
        std::this_thread::yield();
    }
    int PollFd(int fd, short events, int ms) override {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, std::clamp(ms, 0, kRealWaitMs));
        if (r > 0) return p.revents;
        if (ms > 0) now_ += ms;
        return 0;
    }

    // Runs gate (on the sleeping thread) before each pause is skipped; nullptr ends that.
    void GateSleeps(std::function<void()> gate) {
        std::lock_guard<std::mutex> lock(m_);
        gate_ = std::move(gate);
    }

private:
    static constexpr int kRealWaitMs = 40;
    std::mutex m_;
    std::function<void()> gate_;
    std::atomic<int64_t> now_{0};   // time skipped over, added to the real time
};

// Installs an UpdateTestClock for the life of the object.
struct UseUpdateTestClock {
    UpdateTestClock clock;
    platform::ScopedClock scope{&clock};
};
