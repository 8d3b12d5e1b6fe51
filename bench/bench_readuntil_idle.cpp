// CPU time that an idle ReadUntil takes while it waits 9000 ms on a serial line (a pty) on
// which nothing arrives. The read pumps events on every pass; here the pump does nothing, so
// the figure is the read loop's own cost. The aim is below 2 % of one core.
#include "platform/EventPump.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PtyLine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
}  // namespace

int main(int argc, char** argv) {
    const int idleMs = argc > 1 ? std::atoi(argv[1]) : 9000;

    // COM1 of a private device folder is the slave of a pty whose master stays silent.
    testsupport::PtyLine line("ttyS0");
    if (!line.Ok()) { std::fprintf(stderr, "no pty\n"); return 1; }

    VorlaPrinter printer;
    if (!printer.OpenPortByName("COM1")) { std::fprintf(stderr, "open failed\n"); return 1; }
    long pumps = 0;
    platform::SetEventPump([&] { ++pumps; });

    auto wallStart = std::chrono::steady_clock::now();
    double cpuStart = CpuSeconds();
    std::string got = printer.ReadUntil(idleMs, "Code Page:");
    double cpu = CpuSeconds() - cpuStart;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    printer.ClosePort();
    std::printf("idle ReadUntil(%d ms): wall %.3f s, CPU %.4f s = %.3f %% of one core, %ld event pumps, %zu bytes\n",
                idleMs, wall, cpu, 100.0 * cpu / wall, pumps, got.size());
    return 0;
}
