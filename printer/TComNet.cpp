// TCom's network members: the TCP open and the broadcast printer search.
#include "printer/Discovery.h"
#include "printer/TCom.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Sockets.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kSearchLocalPort = 6666;
constexpr int kSearchRemotePort = 8888;
constexpr char kSearchQuestion[] = "Where is Vorla Printer?";
constexpr int kAnswerBufferSize = 1024;
constexpr int kPauseAfterReceiveMs = 150;
constexpr size_t kPortTextMax = 9;
// Datagrams one search takes at most (a minute of answers at one per pause): a host that keeps
// sending cannot keep the search going for ever.
constexpr int kMaxSearchDatagrams = 400;
// Slice of the pause while the window handles its events during a search it may leave.
constexpr int kPumpSliceMs = 50;

// Results of the last search, one address/port pair per answer, walked by FindNextNet.
std::mutex g_searchMutex;
std::vector<std::string> g_netSearchAddresses;
std::vector<std::string> g_netSearchPorts;
size_t g_netSearchCursor = 0;

void ResetNetSearch() {
    std::lock_guard<std::mutex> lock(g_searchMutex);
    g_netSearchAddresses.clear();
    g_netSearchPorts.clear();
    g_netSearchCursor = 0;
}

void AddNetSearchResult(const std::string& address, const std::string& port) {
    std::lock_guard<std::mutex> lock(g_searchMutex);
    g_netSearchAddresses.push_back(address);
    g_netSearchPorts.push_back(port);
}

bool NextNetSearchResult(std::string& address, std::string& port) {
    std::lock_guard<std::mutex> lock(g_searchMutex);
    if (g_netSearchCursor >= g_netSearchAddresses.size()) {
        address.clear();
        port.clear();
        return false;
    }
    address = g_netSearchAddresses[g_netSearchCursor];
    port = g_netSearchPorts[g_netSearchCursor];
    ++g_netSearchCursor;
    return true;
}

}  // namespace

bool ParseSearchAnswerPort(const char* data, size_t count, std::string& port) {
    port.clear();
    size_t limit = std::min<size_t>(count, kAnswerBufferSize - 1);
    int pairs = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i + 1 < limit;) {
        if (data[i] != '\r' || data[i + 1] != '\n') {
            ++i;
            continue;
        }
        ++pairs;
        if (pairs == 3) {
            i += 14;   // the pair and the first 12 bytes of line 4
            continue;
        }
        if (pairs == 5) {
            std::string line(data + lineStart, i - lineStart);
            if (line.size() > kPortTextMax) line.resize(kPortTextMax);
            if (line.empty() || !std::all_of(line.begin(), line.end(),
                                             [](unsigned char c) { return std::isdigit(c) != 0; }))
                return false;
            port = line;
            return true;
        }
        i += 2;
        if (pairs == 4) lineStart = i;
    }
    return false;
}

bool TCom::OpenTcp(const std::string& host, const std::string& port) {
    // The port text as a decimal number; one that does not convert cannot be connected.
    size_t i = port.find_first_not_of(" \t");
    long value = 0;
    size_t digits = 0;
    for (; i != std::string::npos && i < port.size() && std::isdigit(static_cast<unsigned char>(port[i])); ++i) {
        value = value * 10 + (port[i] - '0');
        if (++digits > 5) return false;
    }
    if (digits == 0 || value < 1 || value > 65535) return false;
    if (!Socket.Connect(host, static_cast<int>(value))) return false;
    Kind = 2;
    return true;
}

bool TCom::FindFirstNet(std::string& address, std::string& port) {
    ResetNetSearch();
    platform::SearchRoute route = platform::GetSearchRoute();
    int localPort = route.LocalPort > 0 ? route.LocalPort : kSearchLocalPort;
    int remotePort = route.DestinationPort > 0 ? route.DestinationPort : kSearchRemotePort;

    WgSocket search;
    // When the bind or the send fails the receives fail too and the search ends empty.
    search.BindUdp(localPort);
    search.Broadcast(kSearchQuestion, remotePort);

    int failedReceives = 0;
    char buffer[kAnswerBufferSize];
    for (int datagrams = 0; datagrams < kMaxSearchDatagrams && !Stopping();) {
        std::memset(buffer, 0, sizeof buffer);
        std::string sender;
        int n = search.ReceiveFrom(buffer, kAnswerBufferSize, sender);
        if (n < 0) {
            if (++failedReceives == 2) break;
        } else {
            ++datagrams;
            std::string answerPort;
            if (n > 0 && buffer[0] == 'P' && ParseSearchAnswerPort(buffer, static_cast<size_t>(n), answerPort))
                AddNetSearchResult(sender, answerPort);
        }
        if (!PumpWhileWaiting) {
            platform::SleepMs(kPauseAfterReceiveMs);
            continue;
        }
        for (int left = kPauseAfterReceiveMs; left > 0 && !Stopping(); left -= kPumpSliceMs) {
            platform::ProcessEvents();
            platform::SleepMs(std::min(left, kPumpSliceMs));
        }
    }
    search.CloseUdp();
    return NextNetSearchResult(address, port);
}

bool TCom::FindNextNet(std::string& address, std::string& port) {
    return NextNetSearchResult(address, port);
}
