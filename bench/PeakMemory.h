#pragma once
// The process's peak resident memory, for the benchmarks that print it.
#include <fstream>
#include <string>

namespace bench {

// Peak resident memory of the process so far, in KiB (VmHWM); -1 where it cannot be read.
inline long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace bench
