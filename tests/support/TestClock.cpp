/*
 * Keeps virtual time in the atomic now_ and moves it only forward. Every read and every wait first
 * calls Settle, which has each connected peer deliver what is due. MoveTo runs the At actions that
 * are due, then settles again. PollFd steps the time through the peers' due times until the
 * descriptor is ready or the wait ends. Threads marked as peers skip settling.
 */
#include "tests/support/TestClock.h"

#include <algorithm>
#include <poll.h>

namespace testsupport {

namespace {
// This is thread_local, so only the threads that called ThisThreadIsAPeer skip Settle.
thread_local bool t_peerThread = false;

// The timeout is zero, so the real poll never blocks; virtual time does the waiting. This returns
// 0 when nothing is ready or poll fails.
int PollNow(int fd, short events) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, 0) > 0 ? p.revents : 0;
}
}  // namespace

TestClock::TestClock() : previous_(&platform::GetClock()) { platform::SetClock(this); }

// Each peer gets nullptr, so after this it times itself on the real clock.
TestClock::~TestClock() {
    platform::SetClock(previous_);
    std::lock_guard<std::mutex> l(peersMutex_);
    for (ClockPeer* p : peers_) p->AttachClock(nullptr);
    peers_.clear();
}

void TestClock::ThisThreadIsAPeer() { t_peerThread = true; }

// A peer that is already connected is ignored, so it is attached only once.
void TestClock::Connect(ClockPeer& peer) {
    std::lock_guard<std::mutex> l(peersMutex_);
    if (std::find(peers_.begin(), peers_.end(), &peer) != peers_.end()) return;
    peers_.push_back(&peer);
    peer.AttachClock(this);
}

void TestClock::Disconnect(ClockPeer& peer) {
    std::lock_guard<std::mutex> l(peersMutex_);
    auto it = std::find(peers_.begin(), peers_.end(), &peer);
    if (it == peers_.end()) return;
    peers_.erase(it);
    peer.AttachClock(nullptr);
}

// Settle holds peersMutex_ while a peer delivers. If a peer's thread read the time and settled
// too, it would wait on that same lock, so peer threads return at once.
void TestClock::Settle(int64_t now) {
    if (t_peerThread) return;
    std::lock_guard<std::mutex> l(peersMutex_);
    for (ClockPeer* p : peers_) p->DeliverDue(now);
}

int64_t TestClock::NextDue() {
    std::lock_guard<std::mutex> l(peersMutex_);
    int64_t next = ClockPeer::kNothingDue;
    for (ClockPeer* p : peers_) next = std::min(next, p->NextDueMs());
    return next;
}

void TestClock::MoveTo(int64_t target) {
    // What the host sent so far is taken in, and answered, at the time it arrived.
    Settle(now_.load());
    int64_t now = now_.load();
    // The compare-and-swap only ever raises now_. If thread A sleeps to 1050 and thread B to 1030,
    // the time ends at 1050 and never goes back.
    while (now < target && !now_.compare_exchange_weak(now, target)) {}
    now = now_.load();
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> l(m_);
        // Due actions are collected under m_ but run after it is released, so an action may itself
        // call At, Advance or NowMs.
        for (auto it = actions_.begin(); it != actions_.end();) {
            if (it->first <= now) {
                due.push_back(std::move(it->second));
                it = actions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& action : due) action();
    // A second Settle is needed because the actions may have sent something that peers must answer
    // by now.
    Settle(now);
}

int64_t TestClock::NowMs() {
    const int64_t now = now_.load();
    Settle(now);
    return now;
}

// The hook is copied under the lock and run outside it, so a hook that holds the sleep does not
// block other threads' records.
void TestClock::SleepMs(int ms) {
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> l(m_);
        hook = onSleep_;
    }
    if (hook) hook(ms);
    const int64_t start = now_.load();
    Record({Wait::Kind::Sleep, ms, 0, 0, start});
    // A negative ms is recorded as asked but moves the time by 0.
    MoveTo(start + std::max(ms, 0));
}

int TestClock::PollFd(int fd, short events, int ms) {
    std::function<void(int, short, int)> hook;
    {
        std::lock_guard<std::mutex> l(m_);
        hook = onPoll_;
    }
    if (hook) hook(fd, events, ms);
    const int64_t start = now_.load();
    const int64_t deadline = start + std::max(ms, 0);
    Settle(start);
    int r = PollNow(fd, events);
    // Take a 200 ms wait starting at 1000000 with a peer due at 1000030. The time moves to 1000030
    // and the descriptor is checked again. If nothing is ready and nothing more is due, the time
    // jumps to the deadline.
    while (r == 0 && now_.load() < deadline) {
        // Nothing yet: on to the next delivery a peer has scheduled, or to the end of the wait.
        const int64_t next = NextDue();
        // A due time that has already passed, or lies beyond the deadline, counts as no progress.
        // Jumping to the deadline then ends the loop.
        const bool progress = next > now_.load() && next <= deadline;
        MoveTo(progress ? next : deadline);
        r = PollNow(fd, events);
    }
    Record({Wait::Kind::Poll, ms, events, r, start});
    return r;
}

void TestClock::Advance(int64_t ms) { MoveTo(now_.load() + std::max<int64_t>(ms, 0)); }

void TestClock::At(int64_t when, std::function<void()> action) {
    {
        std::lock_guard<std::mutex> l(m_);
        actions_.emplace_back(when, std::move(action));
    }
    // An action that is already due runs on the caller's thread. MoveTo does not move the time
    // back to `when`.
    if (when <= now_.load()) MoveTo(when);   // already due: runs now
}

void TestClock::OnSleep(std::function<void(int)> hook) {
    std::lock_guard<std::mutex> l(m_);
    onSleep_ = std::move(hook);
}

void TestClock::OnPoll(std::function<void(int, short, int)> hook) {
    std::lock_guard<std::mutex> l(m_);
    onPoll_ = std::move(hook);
}

void TestClock::Record(const Wait& wait) {
    std::lock_guard<std::mutex> l(m_);
    waits_.push_back(wait);
}

std::vector<TestClock::Wait> TestClock::Waits() const {
    std::lock_guard<std::mutex> l(m_);
    return waits_;
}

std::vector<int> TestClock::Sleeps() const {
    std::lock_guard<std::mutex> l(m_);
    std::vector<int> out;
    for (const Wait& w : waits_)
        if (w.kind == Wait::Kind::Sleep) out.push_back(w.ms);
    return out;
}

void TestClock::ClearWaits() {
    std::lock_guard<std::mutex> l(m_);
    waits_.clear();
}

}  // namespace testsupport
