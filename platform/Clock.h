#pragma once
// Monotonic clock and sleep. Every wait the printer link takes goes through here, so tests
// can install a clock that advances instantly without changing production timing.
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMs() = 0;           // monotonic milliseconds
    virtual void SleepMs(int ms) = 0;
    // Waits up to ms for the descriptor to become readable (events POLLIN) or writable
    // (POLLOUT); returns poll()'s revents, 0 on time-out. A fake clock may advance its
    // time by ms instead of waiting when nothing is ready.
    virtual int PollFd(int fd, short events, int ms);
};

// The clock in use; the real one unless a test installed another.
Clock& GetClock();
// Installs a clock (not owned); nullptr restores the real clock.
void SetClock(Clock* clock);

inline int64_t NowMs() { return GetClock().NowMs(); }
inline void SleepMs(int ms) { GetClock().SleepMs(ms); }
inline int PollFd(int fd, short events, int ms) { return GetClock().PollFd(fd, events, ms); }

// A clock whose sleeps advance its time at once; descriptor waits still look at the
// descriptor but do not block. Used by tests.
class FakeClock : public Clock {
public:
    int64_t NowMs() override;
    void SleepMs(int ms) override;
    int PollFd(int fd, short events, int ms) override;
    void Advance(int64_t ms);
private:
    int64_t now_ = 1000000;
};

// Restores the previous clock when it goes out of scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock* clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
private:
    Clock* previous_;
};

}  // namespace platform
