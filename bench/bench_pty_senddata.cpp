// SendData of an 8 MiB file in 512-byte sends to the printer simulator over a pty, against a
// plain blocking write() loop of the same chunks to the same pty. Prints both times and the
// throughput ratio (SendData / plain); the aim is at least 0.8. Rounds alternate the order and
// the figure is the median ratio, since the simulator's reading speed varies with the load.
#include "bench/AlternatingRounds.h"
#include "bench/SimulatorTransfer.h"
#include "platform/Roots.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kFileSize = 8u << 20;
constexpr int kRounds = 9;

}  // namespace

int main() {
    testsupport::TempDir dev;
    platform::SetDevRoot(dev.Path().string());
    testsupport::PrinterSimulator sim;
    sim.SetKeepRecord(false);
    const std::string slave = sim.StartPty();
    if (slave.empty() || !sim.LinkPty(dev.File("ttyS0"))) { std::fprintf(stderr, "simulator did not start\n"); return 1; }

    std::vector<char> file(kFileSize);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 131 % 251);

    VorlaPrinter printer;
    if (!printer.OpenPortByName("COM1")) { std::fprintf(stderr, "open failed\n"); return 1; }
    const int plain = open(slave.c_str(), O_WRONLY | O_NOCTTY);
    if (plain < 0) { std::perror("open pty"); return 1; }

    auto viaSendData = [&](const char* p, int n) { return printer.SendData(p, n) == n; };
    auto viaWrite = [&](const char* p, int n) { return write(plain, p, static_cast<size_t>(n)) == n; };
    const bench::RoundsResult r = bench::AlternatingRounds(
        kRounds, [&] { return bench::Transfer(sim, file, viaSendData); }, [&] { return bench::Transfer(sim, file, viaWrite); });
    if (!r.ok) { std::fprintf(stderr, "transfer failed\n"); return 1; }
    close(plain);
    printer.ClosePort();

    const double mib = static_cast<double>(kFileSize) / (1 << 20);
    std::printf("SendData over pty : %.3f s (%.1f MiB/s, median)\n", r.medianA, mib / r.medianA);
    std::printf("plain write loop  : %.3f s (%.1f MiB/s, median)\n", r.medianB, mib / r.medianB);
    std::printf("ratio             : %.3f (SendData / plain write throughput, median of %d rounds)\n",
                r.medianRatio, kRounds);
    return 0;
}
