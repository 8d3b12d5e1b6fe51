#include "platform/EventPump.h"

#include <mutex>
#include <thread>

namespace platform {

namespace {
std::mutex g_mutex;
std::function<void()> g_pump;
std::thread::id g_owner;
}  // namespace

void SetEventPump(std::function<void()> pump) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pump = std::move(pump);
    g_owner = std::this_thread::get_id();
}

void ProcessEvents() {
    std::function<void()> pump;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Events belong to the thread that installed the pump; workers never pump them.
        if (!g_pump || g_owner != std::this_thread::get_id()) return;
        pump = g_pump;
    }
    pump();
}

}  // namespace platform
