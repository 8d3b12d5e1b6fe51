// SendData of an 8 MiB file in 512-byte sends to the printer simulator over TCP on 127.0.0.1,
// against a plain send() loop of the same chunks on its own connection to the simulator.
// Prints both times and the throughput ratio (SendData / plain); the aim is at least 0.8.
// Rounds alternate the order and the figure is the median ratio, since the simulator's
// reading speed varies with the load of the machine.
#include "bench/AlternatingRounds.h"
#include "bench/SimulatorTransfer.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileSize = 8u << 20;
constexpr int kRounds = 15;

}  // namespace

int main() {
    testsupport::PrinterSimulator sim;
    sim.SetKeepRecord(false);
    const int port = sim.StartTcp();
    if (port == 0) { std::fprintf(stderr, "simulator did not start\n"); return 1; }

    std::vector<char> file(kFileSize);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 131 % 251);

    VorlaPrinter printer;
    if (!printer.OpenNetworkPort("127.0.0.1", port)) { std::fprintf(stderr, "open failed\n"); return 1; }
    const int plain = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(static_cast<uint16_t>(port));
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(plain, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) { std::perror("connect"); return 1; }

    auto viaSendData = [&](const char* p, int n) { return printer.SendData(p, n) != 0; };
    auto viaSend = [&](const char* p, int n) { return send(plain, p, static_cast<size_t>(n), MSG_NOSIGNAL) == n; };
    const bench::RoundsResult r = bench::AlternatingRounds(
        kRounds, [&] { return bench::Transfer(sim, file, viaSendData); }, [&] { return bench::Transfer(sim, file, viaSend); });
    if (!r.ok) { std::fprintf(stderr, "transfer failed\n"); return 1; }
    close(plain);
    printer.ClosePort();

    const double mib = static_cast<double>(kFileSize) / (1 << 20);
    std::printf("SendData over TCP : %.4f s (%.1f MiB/s, median)\n", r.medianA, mib / r.medianA);
    std::printf("plain send loop   : %.4f s (%.1f MiB/s, median)\n", r.medianB, mib / r.medianB);
    std::printf("ratio             : %.3f (SendData / plain send throughput, median of %d rounds)\n",
                r.medianRatio, kRounds);
    return 0;
}
