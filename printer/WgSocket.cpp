/*
 * Wraps one TCP socket and one UDP socket through platform calls; each is kept as a descriptor
 * where -1 means closed. Connect and BindUdp close any earlier socket first, so calling either
 * again replaces it, and the destructor closes both. Both sockets are opened with
 * kReceiveTimeoutMs. ReceiveFrom keeps the sender of the last datagram received in LastSender and
 * returns it as dotted text.
 */
#include "printer/WgSocket.h"

#include "platform/NetAdapters.h"
#include "platform/Sockets.h"
#include "printer/SelectedAdapter.h"

#include <atomic>
#include <cctype>
#include <cstring>

namespace {
// There is no socket library to start on Linux; the flag keeps the start-up's contract.
std::atomic<bool> g_socketsStarted{false};
constexpr int kReceiveTimeoutMs = 10;
}  // namespace

WgSocket::WgSocket() { Startup(); }

WgSocket::~WgSocket() {
    Disconnect();
    CloseUdp();
}

bool WgSocket::Startup() {
    g_socketsStarted = true;
    return true;
}

void WgSocket::Cleanup() {}

bool WgSocket::IsLocalHost(const char* host) {
    if (!host || !*host) return true;
    if (std::strcmp(host, "127.0.0.1") == 0) return true;
    static const char kLocal[] = "localhost";
    size_t i = 0;
    for (; host[i] && kLocal[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(host[i])) != kLocal[i]) return false;
    return !host[i] && !kLocal[i];
}

bool WgSocket::Connect(const std::string& host, int port) {
    Disconnect();
    if (!Startup()) return false;
    std::string name = IsLocalHost(host.c_str()) ? std::string("127.0.0.1") : host;
    uint32_t address = 0;
    if (!platform::ResolveIPv4(name, address)) return false;
    if (port < 1 || port > 65535) return false;
    TcpSocket = platform::TcpConnect(address, static_cast<uint16_t>(port), kReceiveTimeoutMs);
    return TcpSocket != -1;
}

void WgSocket::Disconnect() {
    if (TcpSocket == -1) return;
    platform::SocketClose(TcpSocket);
    TcpSocket = -1;
}

bool WgSocket::IsConnected() const { return TcpSocket != -1; }

bool WgSocket::Send(const char* bytes, int length) {
    if (TcpSocket == -1) return false;
    // A zero or negative length sends nothing and reports success. Otherwise, success needs one
    // send call to accept every byte.
    if (length < 1) return true;
    return platform::SocketSend(TcpSocket, bytes, static_cast<size_t>(length)) == length;
}

bool WgSocket::Receive(char* buffer, int size, int& count) {
    count = 0;
    // With no connection the call succeeds with count 0, just like a receive that got nothing.
    // Only a size below 1 or a failed platform receive returns false.
    if (TcpSocket == -1) return true;
    if (size < 1) return false;
    long n = platform::SocketReceive(TcpSocket, buffer, static_cast<size_t>(size));
    if (n < 0) return false;
    count = static_cast<int>(n);
    return true;
}

bool WgSocket::BindUdp(int localPort) {
    CloseUdp();
    // This reset comes before every early return, so a failed bind still leaves the field at 16.
    LastSenderLength = 16;
    if (localPort < 0 || localPort > 65535) return false;
    std::string adapter = GetSelectedAdapter();
    uint32_t address = 0;
    std::string ifName;
    // The default adapter binds to address 0 with no interface name. Any other adapter must parse
    // as dotted IPv4 text, and it also names the interface that owns that address.
    if (adapter != kDefaultAdapter) {
        if (!platform::ParseIPv4(adapter, address)) return false;
        ifName = platform::InterfaceForAddress(adapter);
    }
    UdpSocket = platform::UdpOpen(address, static_cast<uint16_t>(localPort), kReceiveTimeoutMs, ifName);
    return UdpSocket != -1;
}

bool WgSocket::Broadcast(const char* text, int port) {
    if (UdpSocket == -1 || !text || port < 1 || port > 65535) return false;
    return platform::UdpSendToSearchRoute(UdpSocket, text, std::strlen(text), static_cast<uint16_t>(port));
}

int WgSocket::ReceiveFrom(char* buffer, int size, std::string& sender) {
    long n = -1;
    if (UdpSocket != -1 && size > 0) {
        uint32_t address = 0;
        uint16_t port = 0;
        n = platform::UdpReceiveFrom(UdpSocket, buffer, static_cast<size_t>(size), address, port);
        // Only a successful receive updates LastSender. After a failure, sender still reports the
        // previous datagram's address, or address 0 if nothing has arrived yet.
        if (n >= 0) LastSender = {address, port};
    }
    sender = platform::FormatIPv4(LastSender.Address);
    return n < 0 ? -1 : static_cast<int>(n);
}

bool WgSocket::IsUdpOpen() const { return UdpSocket != -1; }

void WgSocket::CloseUdp() {
    if (UdpSocket == -1) return;
    platform::SocketClose(UdpSocket);
    UdpSocket = -1;
}
