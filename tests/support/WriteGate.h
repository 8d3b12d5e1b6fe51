#pragma once
// Holds a worker inside a write (from a fake port's write hook) until the test opens the
// gate; waits are bounded (generously, so load never ends one early) so a test that forgets
// to open it still ends.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class WriteGate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(m_);
        // A gate the test never opened opens itself after the bound, for every later write too.
        if (!cv_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; })) open_ = true;
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

}  // namespace testsupport
