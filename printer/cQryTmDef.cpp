/*
 * Measures elapsed milliseconds from construction using the steady clock read in nanoseconds.
 */
#include "printer/cQryTmDef.h"

#include <chrono>

namespace {
int64_t ReadCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

cQryTmDef::cQryTmDef() {
    Frequency = 1e9;   // the counter counts nanoseconds
    Counter = ReadCounter();
    StartCount = static_cast<double>(Counter);
    LastCount = StartCount;
}

// Also keeps the latest reading; e.g. 2,500,000 ns elapsed gives 2,500,000 / 1e9 * 1000 = 2.5 ms.
double cQryTmDef::ElapsedMs() {
    Counter = ReadCounter();
    LastCount = static_cast<double>(Counter);
    return (LastCount - StartCount) / Frequency * 1000.0;
}
