// A printer firmware update of N network printers at once (the controller's run, one worker
// per printer) against a plain loop that sends the same writes to the same printers, one
// thread per printer, through the same port layer. Each printer is a simulator on 127.0.0.1.
// Prints wall time and process CPU time of both (medians of rounds that alternate the order)
// and the ratios update / plain, for each printer count in turn (the first N simulators); the
// aim is 1.2 or better. First it prints how long the image's CRC takes on its own.
//
//   bench_update_fw [PRINTERS,...] [IMAGE_MIB] [ROUNDS]      (defaults: 1,4,16,64  4  7)
#include "bench/AlternatingRounds.h"
#include "pages/update/ctrl/cCtrlPrinter.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The writes of a firmware transfer, in order: what the worker sends, one entry per write.
std::vector<std::string> FirmwareWrites(const std::string& image) {
    std::vector<std::string> w{"\r\n~~INTERNALCOMMANDU,UPDATAALLMAINFW\r\n\r\n"};
    auto singles = [&](const std::string& bytes) {
        for (char c : bytes) w.emplace_back(1, c);
    };
    singles(std::string(20, '\r'));
    singles("~O\r\nVORLA_FW_MARK_STRING,\r\nD0," + std::to_string(image.size()) + "\r\n");
    singles("\r\r");
    const size_t full = image.size() - image.size() % 512;
    for (size_t at = 0; at < full; at += 512) {
        if (at == 0) singles(image.substr(0, 512));
        else w.push_back(image.substr(at, 512));
    }
    singles(image.substr(full));
    uint16_t crc = 0xFFFF;
    for (char b : image) crc = ThreadUpdateFW::UpdateCrc(crc, static_cast<uint8_t>(b));
    singles({static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)});
    for (int i = 0; i < 128; ++i) w.emplace_back(1, static_cast<char>(i));
    return w;
}

struct Timed {
    double wall = -1;
    double cpu = 0;
};

// Printer counts: "1,4,16,64".
std::vector<int> Counts(const char* text) {
    std::vector<int> counts;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) break;
        if (n > 0) counts.push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
    }
    return counts;
}

// One run of the update and the plain loop to the first `printers` simulators.
bool Measure(const std::vector<std::unique_ptr<testsupport::PrinterSimulator>>& allSims,
             const std::vector<int>& allPorts, int printers, std::string& image,
             const std::vector<std::string>& writes, size_t perPrinter, int rounds) {
    std::vector<testsupport::PrinterSimulator*> sims;
    for (int i = 0; i < printers; ++i) sims.push_back(allSims[static_cast<size_t>(i)].get());
    const std::vector<int> ports(allPorts.begin(), allPorts.begin() + printers);

    // Runs one transfer to every printer; wall and CPU time until every simulator holds it.
    auto timed = [&](const std::function<bool()>& run) {
        std::vector<size_t> targets;
        for (auto* s : sims) targets.push_back(s->ReceivedBytes() + perPrinter);
        const double cpu0 = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!run()) return Timed{};
        for (size_t i = 0; i < sims.size(); ++i)
            if (!sims[i]->WaitForBytes(targets[i], 120000)) return Timed{};
        Timed t;
        t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        t.cpu = CpuSeconds() - cpu0;
        return t;
    };

    cCtrlPrinter ctrl;
    for (int port : ports) ctrl.Printers.emplace_back("NET", "127.0.0.1", port);
    auto update = [&] {
        ctrl.Stream = &image;
        for (int i = 0; i < printers; ++i) ctrl.AddSelected(i);
        ctrl.StartFirmwareUpdate();
        while (!ctrl.AllUpdatesFinished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ctrl.ResetUpdate();
        ctrl.Stream = nullptr;
        return true;
    };
    auto plain = [&] {
        std::vector<std::thread> threads;
        std::atomic<bool> ok{true};
        for (int port : ports) {
            threads.emplace_back([&, port] {
                VorlaPrinter printer;
                printer.RecordAsCurrent = false;
                if (!printer.OpenNetworkPort("127.0.0.1", port)) { ok = false; return; }
                for (const auto& w : writes)
                    if (printer.SendData(w.data(), static_cast<int>(w.size())) == 0) { ok = false; break; }
                printer.ClosePort();
            });
        }
        for (auto& t : threads) t.join();
        return ok.load();
    };

    std::vector<double> cpuUpdate, cpuPlain, cpuRatios;
    Timed lastUpdate, lastPlain;
    const bench::RoundsResult r = bench::AlternatingRounds(
        rounds,
        [&] {
            lastUpdate = timed(update);
            if (lastUpdate.wall >= 0) cpuUpdate.push_back(lastUpdate.cpu);
            return lastUpdate.wall;
        },
        [&] {
            lastPlain = timed(plain);
            if (lastPlain.wall >= 0) cpuPlain.push_back(lastPlain.cpu);
            return lastPlain.wall;
        });
    if (!r.ok) { std::fprintf(stderr, "a transfer to %d printers failed\n", printers); return false; }
    for (size_t i = 0; i < cpuUpdate.size(); ++i) cpuRatios.push_back(cpuUpdate[i] / cpuPlain[i]);

    std::printf("firmware update, %d printers, %.1f MiB image, %d rounds (medians)\n", printers,
                static_cast<double>(image.size()) / (1 << 20), rounds);
    std::printf("  update run : wall %.3f s, CPU %.3f s\n", r.medianA, bench::Median(cpuUpdate));
    std::printf("  plain loop : wall %.3f s, CPU %.3f s\n", r.medianB, bench::Median(cpuPlain));
    std::printf("  update / plain: wall %.2f, CPU %.2f\n", 1.0 / r.medianRatio, bench::Median(cpuRatios));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<int> counts = Counts(argc > 1 ? argv[1] : "1,4,16,64");
    const size_t imageBytes = (argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4) << 20;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    if (counts.empty() || rounds < 1) { std::fprintf(stderr, "usage: %s [PRINTERS,...] [IMAGE_MIB] [ROUNDS]\n", argv[0]); return 2; }

    std::vector<std::unique_ptr<testsupport::PrinterSimulator>> sims;
    std::vector<int> ports;
    for (int i = 0; i < *std::max_element(counts.begin(), counts.end()); ++i) {
        sims.push_back(std::make_unique<testsupport::PrinterSimulator>());
        sims.back()->SetKeepRecord(false);
        const int port = sims.back()->StartTcp();
        if (port == 0) { std::fprintf(stderr, "simulator %d did not start\n", i); return 1; }
        ports.push_back(port);
    }
    std::string image(imageBytes, '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 131 % 251);
    const std::vector<std::string> writes = FirmwareWrites(image);
    size_t perPrinter = 0;
    for (const auto& w : writes) perPrinter += w.size();

    // The CRC the controller computes once per run, on its own.
    std::vector<double> crcMs;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        volatile uint16_t crc = ImageCrc16(image);
        (void)crc;
        crcMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("image CRC: %.2f ms (median of 9)\n", bench::Median(crcMs));

    for (int printers : counts)
        if (!Measure(sims, ports, printers, image, writes, perPrinter, rounds)) return 1;
    return 0;
}
