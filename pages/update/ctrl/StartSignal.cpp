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

bool AllSetLocked(const StartSignalList& signals) {
    for (const auto& s : signals)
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

bool WaitForAllSignals(const StartSignalList& signals, int timeoutMs) {
    const int64_t deadline = platform::NowMs() + timeoutMs;
    std::unique_lock<std::mutex> lock(g_mutex);
    for (;;) {
        if (AllSetLocked(signals)) return true;
        if (platform::NowMs() >= deadline) return false;
        g_changed.wait_for(lock, std::chrono::milliseconds(kWakeMs));
        if (AllSetLocked(signals)) return true;
        lock.unlock();
        platform::SleepMs(kSliceMs - kWakeMs);
        lock.lock();
    }
}
