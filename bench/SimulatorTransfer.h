#pragma once
// One timed transfer of a file to the printer simulator in fixed-size sends.
#include "tests/support/PrinterSimulator.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

constexpr size_t kSendSize = 512;

// Seconds from the first send until the simulator holds every byte; negative on failure.
inline double Transfer(testsupport::PrinterSimulator& sim, const std::vector<char>& file,
                       const std::function<bool(const char*, int)>& send) {
    const size_t target = sim.ReceivedBytes() + file.size();
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < file.size(); at += kSendSize)
        if (!send(file.data() + at, static_cast<int>(std::min(kSendSize, file.size() - at)))) return -1;
    if (!sim.WaitForBytes(target, 120000)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
