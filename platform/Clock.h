#pragma once
// Monotonic clock and sleep. Every wait the printer link takes goes through here, so tests
// can install a clock of their own without changing production timing.
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMs() = 0;           // monotonic milliseconds
    virtual void SleepMs(int ms) = 0;
    // Waits up to ms for the descriptor to become readable (events POLLIN) or writable
    // (POLLOUT); returns poll()'s revents, 0 on time-out.
    virtual int PollFd(int fd, short events, int ms);
};

// The clock in use; the real one unless a test installed another.
Clock& GetClock();
// Installs a clock (not owned); nullptr restores the real clock.
void SetClock(Clock* clock);

inline int64_t NowMs() { return GetClock().NowMs(); }
inline void SleepMs(int ms) { GetClock().SleepMs(ms); }
inline int PollFd(int fd, short events, int ms) { return GetClock().PollFd(fd, events, ms); }

}  // namespace platform
