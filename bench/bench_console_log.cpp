// The diagnostics console's reply log, measured by hand: a printer sends 20,000 bytes without a
// line end, a byte a read on a serial line or ten bytes a read on a parallel port. Prints the
// characters the log then holds, the processing time of the read and the process's peak memory.
// The printer is the scripted fake port on the test clock, so the idle wait at the end costs no
// real time and only the processing is timed; the page is shown (offscreen), as in a window.
#include "bench/PeakMemory.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void Run(const char* name, bool serial, size_t chunk, size_t bytes) {
    testsupport::TestClock clock;
    testsupport::FakePort port;
    LastConnectionRecord record;
    record.Kind = serial ? 2 : 1;
    record.PortNumber = 0;
    record.Name = serial ? "COM3" : "";
    record.BaudRate = 9600;
    SetLastConnection(record);
    TXeDoctorFrame frame;
    frame.show();
    std::string line(bytes, ' ');
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + i % 26);
    for (size_t at = 0; at < line.size(); at += chunk) port.Reply(line.substr(at, chunk));
    const auto start = Clock::now();
    frame.Btn_SendClick();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    const long long held = frame.Memo_Reply->document()->characterCount();
    std::printf("%-28s %8zu bytes: log %12lld characters (%7.1f MB as UTF-16), %7.2f s, peak memory %ld KiB\n", name,
                bytes, held, held * 2 / 1e6, took, bench::PeakKiB());
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const size_t bytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    Run("parallel, 10 bytes a read", false, 10, bytes);
    Run("serial, a byte a read", true, bytes, bytes);
    return 0;
}
