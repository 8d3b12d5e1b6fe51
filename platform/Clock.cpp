/*
 * Routes time, sleep and descriptor waits through a replaceable clock, which defaults to one built
 * on the steady clock.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>

namespace platform {

namespace {
class RealClock : public Clock {
public:
    int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};
RealClock g_realClock;
std::atomic<Clock*> g_clock{&g_realClock};
}  // namespace

int Clock::PollFd(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    // A negative wait becomes 0, a single check instead of poll's endless wait; an error, like a
    // time-out, gives 0.
    int r = ::poll(&p, 1, ms < 0 ? 0 : ms);
    return r > 0 ? p.revents : 0;
}

Clock& GetClock() { return *g_clock.load(); }
void SetClock(Clock* clock) { g_clock.store(clock ? clock : &g_realClock); }

}  // namespace platform
