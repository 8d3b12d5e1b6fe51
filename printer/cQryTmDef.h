#pragma once
// A millisecond stopwatch that starts when it is built.
#include <cstdint>

class cQryTmDef {
public:
    cQryTmDef();
    double ElapsedMs();   // milliseconds since construction

    int64_t Counter = 0;
    double Frequency = 0;
    double StartCount = 0;
    double LastCount = 0;
};
