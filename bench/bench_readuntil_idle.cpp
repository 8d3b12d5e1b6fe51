// CPU time that an idle ReadUntil takes while it waits 9000 ms on a line on which nothing
// arrives: a silent serial line (a pty), a pty that hung up (its master closed), or a TCP
// connection whose peer closed it. The read pumps events on every pass; here the pump does
// nothing, so the figure is the read loop's own cost. The aim is below 2 % of one core.
//
//   bench_readuntil_idle [IDLE_MS] [silent|hungup|closedpeer]
#include "platform/EventPump.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PtyLine.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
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
    const std::string mode = argc > 2 ? argv[2] : "silent";

    // COM1 of a private device folder is the slave of a pty whose master stays silent.
    testsupport::PtyLine line("ttyS0");
    if (!line.Ok()) { std::fprintf(stderr, "no pty\n"); return 1; }

    VorlaPrinter printer;
    if (mode == "closedpeer") {
        // A listener on 127.0.0.1 that accepts the connection and closes it at once.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sin;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&sin), &len) != 0) {
            std::fprintf(stderr, "no listener\n");
            return 1;
        }
        if (!printer.OpenNetworkPort("127.0.0.1", ntohs(sin.sin_port))) { std::fprintf(stderr, "connect failed\n"); return 1; }
        ::close(::accept(listener, nullptr, nullptr));
        ::close(listener);
    } else {
        if (!printer.OpenPortByName("COM1")) { std::fprintf(stderr, "open failed\n"); return 1; }
        if (mode == "hungup") line.CloseMaster();
    }
    long pumps = 0;
    platform::SetEventPump([&] { ++pumps; });

    auto wallStart = std::chrono::steady_clock::now();
    double cpuStart = CpuSeconds();
    std::string got = printer.ReadUntil(idleMs, "Code Page:");
    double cpu = CpuSeconds() - cpuStart;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    printer.ClosePort();
    std::printf("%s: idle ReadUntil(%d ms): wall %.3f s, CPU %.4f s = %.3f %% of one core, %ld event pumps, %zu bytes\n",
                mode.c_str(), idleMs, wall, cpu, 100.0 * cpu / wall, pumps, got.size());
    return 0;
}
