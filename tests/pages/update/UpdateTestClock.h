#pragma once
// A clock for the update tests: pauses cost no real time and may be taken from several
// worker threads at once; waits on a descriptor still give the far end (the simulator on its
// own thread) a short real moment to answer before the wait counts as over.
#include "platform/Clock.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

class UpdateTestClock : public platform::Clock {
public:
    int64_t NowMs() override { return now_.load(); }
    void SleepMs(int ms) override {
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

private:
    static constexpr int kRealWaitMs = 40;
    std::atomic<int64_t> now_{1000000};
};

// Installs an UpdateTestClock for the life of the object.
struct UseUpdateTestClock {
    UpdateTestClock clock;
    platform::ScopedClock scope{&clock};
};
