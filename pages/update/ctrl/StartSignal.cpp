/*
 * Latching start flags and a bounded wait for a list of them. All signals share one mutex and
 * condition variable, so any Set wakes every waiter, which then rechecks its own list; the
 * deadline and the sleeps use the platform clock.
 */
#include "pages/update/ctrl/StartSignal.h"

#include "platform/Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace {
std::mutex g_mutex;
std::condition_variable g_changed;

// One slice of a wait: a short real wait that a Set ends early, the rest on the clock.
constexpr int kWakeMs = 2;
constexpr int kSliceMs = 10;

// A null entry counts as set, so an empty or all-null list is complete at once.
bool AllSetLocked(const StartSignalList& all) {
    for (const auto& s : all)
        if (s && !s->IsSet()) return false;
    return true;
}
}  // namespace

void StartSignal::Set() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        set_ = true;
    }
    g_changed.notify_all();
}

bool StartSignal::IsSet() const { return set_; }

bool WaitForAllSignals(const StartSignalList& all, int timeoutMs, const std::atomic<bool>* stop) {
    const int64_t deadline = platform::NowMs() + timeoutMs;
    std::unique_lock<std::mutex> lock(g_mutex);
    for (;;) {
        if (AllSetLocked(all)) return true;
        if (platform::NowMs() >= deadline || (stop && stop->load())) return false;
        g_changed.wait_for(lock, std::chrono::milliseconds(kWakeMs));
        if (AllSetLocked(all)) return true;
        lock.unlock();
        platform::SleepMs(kSliceMs - kWakeMs);
        lock.lock();
    }
}
