// CPU time that an idle ReadUntil takes while it waits 9000 ms on a serial line (a pty) on
// which nothing arrives. The read pumps events on every pass; here the pump does nothing, so
// the figure is the read loop's own cost. The aim is below 2 % of one core.
#include "platform/EventPump.h"
#include "platform/Roots.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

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
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) { std::perror("pty"); return 1; }
    testsupport::TempDir dev;
    std::filesystem::create_symlink(ptsname(master), dev.File("ttyS0"));
    platform::SetDevRoot(dev.Path().string());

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
    close(master);
    std::printf("idle ReadUntil(%d ms): wall %.3f s, CPU %.4f s = %.3f %% of one core, %ld event pumps, %zu bytes\n",
                idleMs, wall, cpu, 100.0 * cpu / wall, pumps, got.size());
    return 0;
}
