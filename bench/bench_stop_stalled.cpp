// Time from Stop to the end of a firmware transfer whose printer stopped reading: a network
// printer (the simulator on 127.0.0.1 with a small receive buffer) accepts the connection and
// takes nothing, so the worker's send stalls; the stalled-write question is answered
// "Continue", so only the stop request can end the send. Each round starts a worker, waits
// until its send has stalled for a moment, asks it to stop and measures until its done flag.
//
//   bench_stop_stalled [ROUNDS] [STALL_MS]
#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "platform/Asker.h"
#include "tests/support/PrinterSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
struct KeepWaiting : platform::Asker {
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};
double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int stallMs = argc > 2 ? std::atoi(argv[2]) : 1500;
    KeepWaiting asker;
    platform::SetAsker(&asker);
    testsupport::PrinterSimulator sim;
    sim.SetKeepRecord(false);
    sim.SetTcpReceiveBuffer(4096);
    const int port = sim.StartTcp();
    if (port == 0) { std::fprintf(stderr, "no listener\n"); return 1; }
    sim.HoldInput(true);

    const TMemoryStream image(32 << 20, 'i');
    const TMemoryStream* stream = &image;
    std::vector<double> stops;
    for (int r = 0; r < rounds; ++r) {
        ThreadUpdateFW worker(&stream, strConnPara("NET", "127.0.0.1", port), 0);
        // Wait until the count has not moved for stallMs: the send is stalled.
        int64_t last = -1;
        auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(stallMs)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int64_t now = worker.Count;
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
            if (worker.Done) break;
        }
        if (worker.Done) { std::fprintf(stderr, "round %d: the transfer ended before it stalled\n", r); return 1; }
        const auto stop = std::chrono::steady_clock::now();
        worker.Terminate();
        while (!worker.Done) std::this_thread::sleep_for(std::chrono::microseconds(200));
        stops.push_back(Ms(std::chrono::steady_clock::now() - stop));
    }
    std::sort(stops.begin(), stops.end());
    double sum = 0;
    for (double s : stops) sum += s;
    std::printf("Stop during a stalled firmware send (%d rounds): median %.1f ms, mean %.1f ms, worst %.1f ms\n",
                rounds, stops[stops.size() / 2], sum / stops.size(), stops.back());
    platform::SetAsker(nullptr);
    sim.Stop();
    return 0;
}
