#pragma once
// The one clock of the tests: virtual time that the code under test reads through
// platform::Clock, and that moves only when that code waits (a sleep, a descriptor wait) or the
// test moves it. It installs itself as the platform clock while it lives:
//
//   testsupport::TestClock clock;                 // time stands at TestClock::kStartMs
//   testsupport::PrinterSimulator sim;
//   clock.Connect(sim);                           // the printer answers on this clock
//   ... the code under test sleeps 50 ms: NowMs() is 50 ms later, at once ...
//
// The rule that makes tests independent of the machine's speed: whenever the code under test
// reads the time, waits or lets time move on, every connected peer (the printer simulator) has
// first delivered everything that is due by then. A reply due at 2500 ms is in the socket before
// the clock shows 2500 ms, however late the simulator's thread runs; a descriptor wait of 200 ms
// ends early, at the due time of the next piece a peer has scheduled, exactly as on the line.
//
// Thread-safe: the code under test may read and move the time from several threads (update
// workers); hooks run on the thread that waits. Sleeps of several threads that overlap move
// the time to the furthest end, not to the sum.
#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

namespace testsupport {

// Something at the far end of a line whose deliveries follow the test clock.
class ClockPeer {
public:
    static constexpr int64_t kNothingDue = std::numeric_limits<int64_t>::max();
    virtual ~ClockPeer() = default;
    // The earliest time at which something not yet delivered is due; kNothingDue for none.
    virtual int64_t NextDueMs() = 0;
    // Returns once the peer has taken in what the host sent so far (and scheduled its answers)
    // and delivered everything due by `now` to the host's end of the line. Bounded in real time
    // only against a hung peer.
    virtual void DeliverDue(int64_t now) = 0;
    // The clock the peer times itself on from now on; nullptr: the real clock again.
    virtual void AttachClock(class TestClock* clock) = 0;
};

class TestClock : public platform::Clock {
public:
    static constexpr int64_t kStartMs = 1000000;

    // One wait of the code under test, as recorded.
    struct Wait {
        enum class Kind { Sleep, Poll } kind;
        int ms;             // what was asked for
        short events = 0;   // Poll: POLLIN / POLLOUT
        int revents = 0;    // Poll: what poll() reported, 0 when the wait ran out
        int64_t startMs;    // the time when the wait began
    };

    TestClock();    // installs itself as the platform clock
    ~TestClock() override;   // puts the previous clock back; connected peers go back to real time
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // --- platform::Clock, used by the code under test ---
    // The time, once every peer has delivered what is due by it.
    int64_t NowMs() override;
    // Moves the time on by ms (after the sleep hook), at once.
    void SleepMs(int ms) override;
    // Looks at the descriptor; while it is not ready moves the time on to the next time a peer
    // has something due (and looks again), at most ms in all. Returns poll()'s revents, 0 when
    // the wait ran out.
    int PollFd(int fd, short events, int ms) override;

    // --- For the test ---
    // The time as it stands, without waiting for peers (for hooks and peers themselves).
    int64_t Time() const { return now_.load(); }
    // Moves the time on by ms, as a wait that is not the code's own (no hook, no record).
    void Advance(int64_t ms);
    // Runs action once, on the thread that moves the time to `when` or past it. Several may
    // be pending; each runs once.
    void At(int64_t when, std::function<void()> action);
    // Runs hook on the sleeping thread before every sleep moves the time (e.g. to hold it
    // until the test lets it go); nullptr removes it.
    void OnSleep(std::function<void(int ms)> hook);
    // Runs hook on the waiting thread before every descriptor wait; nullptr removes it.
    void OnPoll(std::function<void(int fd, short events, int ms)> hook);
    // Every wait since the start or the last ClearWaits, in order.
    std::vector<Wait> Waits() const;
    std::vector<int> Sleeps() const;   // the ms of the sleeps among them
    void ClearWaits();

    // A peer whose deliveries follow this clock from now on (until it or the clock goes).
    void Connect(ClockPeer& peer);
    void Disconnect(ClockPeer& peer);

    // Marks the calling thread as a peer's own: reading the time there never waits for peers.
    static void ThisThreadIsAPeer();

private:
    void Settle(int64_t now);
    void MoveTo(int64_t target);
    int64_t NextDue();
    void Record(const Wait& wait);

    std::atomic<int64_t> now_{kStartMs};
    platform::Clock* previous_;
    mutable std::mutex m_;   // hooks, actions, record
    std::function<void(int)> onSleep_;
    std::function<void(int, short, int)> onPoll_;
    std::vector<std::pair<int64_t, std::function<void()>>> actions_;
    std::vector<Wait> waits_;
    std::mutex peersMutex_;   // held while peers deliver, so none goes away meanwhile
    std::vector<ClockPeer*> peers_;
};

}  // namespace testsupport
