// Replies that never end, measured by hand:
//  1. the loader's memory directory read (ReadAll of a directory reply) against a peer on the
//     printer port that streams without end: time and peak memory of the process;
//  2. the port dialog's COM search, automatic baud switching, on one port where another device
//     sends an 18-byte reading every 50 ms: time per baud rate and in all.
// Real time and real sleeps throughout.
#include "bench/PeakMemory.h"
#include "printer/PrinterSearch.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void DirectoryRead() {
    testsupport::PrinterSimulator sim;
    const int port = sim.StartTcp();
    sim.ClearRules();
    sim.SetKeepRecord(false);
    sim.StreamWithoutEnd(std::string(1000, 'D') + "\r\n");
    VorlaPrinter printer;
    printer.RecordAsCurrent = false;
    if (!printer.OpenNetworkPort("127.0.0.1", port)) {
        std::printf("directory read: cannot connect\n");
        return;
    }
    const long before = bench::PeakKiB();
    const auto start = Clock::now();
    printer.SendCommand("\r\n~MDIR\r\n");
    const std::string reply = printer.ReadAll(ReplyKind::Directory);
    const double took = Seconds(start);
    printer.ClosePort();
    std::printf("directory read, endless peer: %zu bytes kept, %.2f s, peak memory %ld KiB before, %ld KiB after\n",
                reply.size(), took, before, bench::PeakKiB());
}

class Timing : public PrinterSearchHooks {
public:
    void ShowStatus(int panel, const std::string& text) override {
        if (panel != 1 || text.empty()) return;
        if (!last_.empty()) std::printf("  %-40s %6.1f s\n", last_.c_str(), Seconds(at_));
        last_ = text;
        at_ = Clock::now();
    }
    void Finish() { ShowStatus(1, "end"); }
    bool AutoBaudRate() override { return true; }

private:
    std::string last_;
    Clock::time_point at_;
};

void ComSearch() {
    testsupport::SysfsFixture fx;
    fx.AddTty("ttyS0", testsupport::TtyKind::Uart);
    testsupport::PrinterSimulator sim;
    sim.StartPty();
    sim.LinkPty(fx.DevRoot() + "/ttyS0");
    sim.ClearRules();
    sim.SetKeepRecord(false);
    sim.StreamWithoutEnd("ST,GS,+0001.23kg\r\n", 50);
    VorlaPrinter printer;
    Timing hooks;
    PrinterSearch search(printer, hooks);
    std::printf("COM search beside a device that talks every 50 ms:\n");
    const auto start = Clock::now();
    search.Search(1);
    hooks.Finish();
    std::printf("  in all: %.1f s\n", Seconds(start));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "directory") DirectoryRead();
    if (only.empty() || only == "com") ComSearch();
    return 0;
}
