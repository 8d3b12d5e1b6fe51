#pragma once
// Waiting in tests for something a worker, a peer or the event loop makes happen. A wait ends
// as soon as its condition holds; the bound of real time only ends a wait whose condition never
// comes (the test then fails), so it is generous and no test relies on reaching it.
#include <chrono>
#include <functional>
#include <thread>

#if __has_include(<QCoreApplication>)
#include <QCoreApplication>
#define TESTSUPPORT_WAIT_WITH_QT 1
#endif

namespace testsupport {

inline constexpr std::chrono::milliseconds kWaitBound{60000};

// Polls `done` from the test's thread without running the event loop (for workers and peers
// on their own threads). True once it holds; false when the bound has passed.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kWaitBound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

#ifdef TESTSUPPORT_WAIT_WITH_QT
// Runs the event loop until `done` holds (for what arrives as events: timers, queued calls,
// notices from other threads). True once it holds; false when the bound has passed.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kWaitBound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs the event loop for a stretch of real time. Only for a check that something does NOT
// happen (a slow machine can make such a check weaker, never make it fail): never to wait for
// something that should happen.
inline void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([] { return false; }, span);
}
#endif

}  // namespace testsupport
