// SendData of an 8 MiB file in 512-byte sends to the printer simulator over TCP on 127.0.0.1,
// against a plain send() loop of the same chunks on its own connection. Prints both times and
// the throughput ratio (SendData / plain); the aim is a ratio of at least 0.8. The two run in
// alternating order, and the figure is the median of the rounds' ratios, since the simulator's
// reading speed varies with the load of the machine.
#include "bench/AlternatingRounds.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileSize = 8u << 20;
constexpr int kChunk = 512;
constexpr int kRounds = 15;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Time from the first send until the simulator has every byte.
template <class SendChunk>
double Run(testsupport::PrinterSimulator& sim, const std::vector<char>& file, SendChunk send) {
    sim.ClearRecord();
    size_t before = sim.ReceivedBytes();
    auto start = Clock::now();
    for (size_t off = 0; off < file.size(); off += kChunk)
        if (!send(file.data() + off, static_cast<int>(std::min<size_t>(kChunk, file.size() - off)))) return -1;
    if (!sim.WaitForBytes(before + file.size(), 60000)) return -1;
    return Seconds(start, Clock::now());
}

}  // namespace

int main() {
    testsupport::PrinterSimulator sim;
    sim.SetKeepRecord(false);
    int port = sim.StartTcp();
    if (port == 0) { std::fprintf(stderr, "simulator did not start\n"); return 1; }

    std::vector<char> file(kFileSize);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>('A' + i % 26);

    VorlaPrinter printer;
    if (!printer.OpenNetworkPort("127.0.0.1", port)) { std::fprintf(stderr, "open failed\n"); return 1; }

    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(static_cast<uint16_t>(port));
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) { std::perror("connect"); return 1; }

    auto viaSendData = [&](const char* p, int n) { return printer.SendData(p, n) != 0; };
    auto viaSend = [&](const char* p, int n) { return send(fd, p, n, MSG_NOSIGNAL) == n; };
    const bench::RoundsResult r = bench::AlternatingRounds(
        kRounds, [&] { return Run(sim, file, viaSendData); }, [&] { return Run(sim, file, viaSend); });
    if (!r.ok) { std::fprintf(stderr, "transfer failed\n"); return 1; }
    close(fd);
    printer.ClosePort();

    double mib = static_cast<double>(kFileSize) / (1 << 20);
    double tSendData = r.medianA, tPlain = r.medianB;
    std::printf("SendData   : %.4f s  (%.1f MiB/s, median)\n", tSendData, mib / tSendData);
    std::printf("plain send : %.4f s  (%.1f MiB/s, median)\n", tPlain, mib / tPlain);
    std::printf("ratio      : %.3f (SendData throughput / plain send throughput, median of %d rounds)\n",
                r.medianRatio, kRounds);
    return 0;
}
