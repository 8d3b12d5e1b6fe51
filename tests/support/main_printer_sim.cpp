// printer_sim: runs the printer simulator on its own, for trying the tools by hand or as the far
// end of a spooler queue (device socket://127.0.0.1:<port>).
//
//   printer_sim [--pty] [--link PATH] [--tcp[=PORT]] [--udp[=PORT]] [--bind ADDR]
//               [--record FILE] [--no-defaults] [--reply 'LINE=BYTES']... [--quiet]
//               [--baud N | --bursts BYTES:MS] [--never-read] [--stream BYTES:MS]
//
// --baud hands every reply over byte by byte at that baud rate (10 bits a byte), --bursts in
// bursts of BYTES every MS milliseconds, as a UART does; --never-read accepts connections and
// takes nothing, so the host's sends stall; --stream sends BYTES again and again, MS apart (0:
// as fast as the host reads), as a device that never falls silent.
// BYTES take the escapes \r \n \t \\ and \xHH. Without an endpoint option, --pty and --tcp are
// started. The endpoints are printed as "pty <path>", "tcp <port>" and "udp <port>"; the
// program runs until SIGINT or SIGTERM.
#include "tests/support/PrinterSimulator.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'r') out += '\r';
        else if (c == 'n') out += '\n';
        else if (c == 't') out += '\t';
        else if (c == 'x' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else out += c;
    }
    return out;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: printer_sim [--pty] [--link PATH] [--tcp[=PORT]] [--udp[=PORT]] [--bind ADDR]\n"
                 "                   [--record FILE] [--no-defaults] [--reply 'LINE=BYTES']... [--quiet]\n"
                 "                   [--baud N | --bursts BYTES:MS] [--never-read] [--stream BYTES:MS]\n");
    return 2;
}

bool PortValue(const std::string& arg, const char* name, int& port) {
    std::string n = name;
    if (arg == n) { port = 0; return true; }
    if (arg.rfind(n + "=", 0) != 0) return false;
    char* end = nullptr;
    long v = std::strtol(arg.c_str() + n.size() + 1, &end, 10);
    if (*end || v < 0 || v > 65535) { port = -2; return true; }
    port = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool pty = false, quiet = false;
    int tcp = -1, udp = -1;
    std::string bind = "127.0.0.1", link, record;
    testsupport::PrinterSimulator sim;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        int port = 0;
        if (a == "--pty") pty = true;
        else if (PortValue(a, "--tcp", port)) { if (port < 0) return Usage(); tcp = port; }
        else if (PortValue(a, "--udp", port)) { if (port < 0) return Usage(); udp = port; }
        else if (a == "--bind") { if (!next(bind)) return Usage(); }
        else if (a == "--link") { if (!next(link)) return Usage(); pty = true; }
        else if (a == "--record") { if (!next(record)) return Usage(); }
        else if (a == "--no-defaults") sim.ClearRules();
        else if (a == "--quiet") quiet = true;
        else if (a == "--never-read") sim.HoldInput(true);
        else if (a == "--baud") {
            std::string v;
            if (!next(v)) return Usage();
            const long baud = std::strtol(v.c_str(), nullptr, 10);
            if (baud <= 0) return Usage();
            sim.SetLinePacing(1, static_cast<int>(std::max(1L, 10000 / baud)));
        } else if (a == "--bursts") {
            std::string v;
            if (!next(v)) return Usage();
            const size_t colon = v.find(':');
            if (colon == std::string::npos) return Usage();
            const long bytes = std::strtol(v.c_str(), nullptr, 10);
            const long ms = std::strtol(v.c_str() + colon + 1, nullptr, 10);
            if (bytes <= 0 || ms < 0) return Usage();
            sim.SetLinePacing(static_cast<size_t>(bytes), static_cast<int>(ms));
        }
        else if (a == "--stream") {
            std::string v;
            if (!next(v)) return Usage();
            const size_t colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0) return Usage();
            const long ms = std::strtol(v.c_str() + colon + 1, nullptr, 10);
            if (ms < 0) return Usage();
            sim.StreamWithoutEnd(Unescape(v.substr(0, colon)), static_cast<int>(ms));
        }
        else if (a == "--reply") {
            std::string r;
            if (!next(r)) return Usage();
            size_t eq = r.find('=');
            if (eq == std::string::npos || eq == 0) return Usage();
            sim.OnLine(Unescape(r.substr(0, eq)), testsupport::Reply::Text(Unescape(r.substr(eq + 1))));
        } else return Usage();
    }
    if (!pty && tcp < 0 && udp < 0) {
        pty = true;
        tcp = 0;
    }
    if (!record.empty() && !sim.SetRecordFile(record)) {
        std::fprintf(stderr, "printer_sim: cannot write %s\n", record.c_str());
        return 1;
    }
    sim.SetKeepRecord(false);   // a long run keeps only the count and the record file

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (pty) {
        std::string path = sim.StartPty();
        if (path.empty()) { std::fprintf(stderr, "printer_sim: no pseudo-terminal\n"); return 1; }
        if (!link.empty() && !sim.LinkPty(link)) {
            std::fprintf(stderr, "printer_sim: cannot link %s\n", link.c_str());
            return 1;
        }
        std::printf("pty %s\n", path.c_str());
    }
    if (tcp >= 0) {
        int p = sim.StartTcp(bind, tcp);
        if (!p) { std::fprintf(stderr, "printer_sim: cannot listen on %s:%d\n", bind.c_str(), tcp); return 1; }
        std::printf("tcp %d\n", p);
    }
    if (udp >= 0) {
        int p = sim.StartUdp(bind, udp);
        if (!p) { std::fprintf(stderr, "printer_sim: cannot bind %s:%d/udp\n", bind.c_str(), udp); return 1; }
        std::printf("udp %d\n", p);
    }
    std::fflush(stdout);

    size_t shown = 0;
    while (!g_stop) {
        ::usleep(100 * 1000);
        size_t n = sim.ReceivedBytes();
        if (!quiet && n != shown) {
            std::fprintf(stderr, "received %zu bytes\n", n);
            shown = n;
        }
    }
    sim.Stop();
    return 0;
}
