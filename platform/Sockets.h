#pragma once
// IPv4 TCP and UDP sockets for the printer link. Addresses are in host byte order.
#include "platform/PortDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// How long a TCP connect may take before it is given up. The system's own connect time-out
// can run for minutes on an unreachable address, which would freeze the window.
constexpr int kTcpConnectTimeoutMs = 3000;

// Where the printer search sends its question. Defaults: 255.255.255.255, and ports 0, which
// mean "the port the caller asks for". Tests point it at 127.0.0.1 and free ports so no search
// ever leaves the machine.
struct SearchRoute {
    std::string Destination = "255.255.255.255";
    int DestinationPort = 0;
    int LocalPort = 0;
};
SearchRoute GetSearchRoute();
void SetSearchRoute(const SearchRoute& route);

// Dotted text -> address; false when it is not a dotted IPv4 address.
bool ParseIPv4(const std::string& text, uint32_t& address);
std::string FormatIPv4(uint32_t address);
// Resolves a host name (a dotted address resolves to itself) to its first IPv4 address.
bool ResolveIPv4(const std::string& host, uint32_t& address);

// Connected TCP socket with the receive time-out set, or -1. Waits at most timeoutMs.
int TcpConnect(uint32_t address, uint16_t port, int receiveTimeoutMs, int timeoutMs = kTcpConnectTimeoutMs);
// One send call (no SIGPIPE on a closed peer); bytes sent, or -1.
long SocketSend(int fd, const void* data, size_t length);
// One send that never blocks (no SIGPIPE): Done with the bytes taken (possibly fewer than
// asked), WouldBlock when the socket has no room, Gone when the peer went away.
IoResult SocketSendNow(int fd, const void* data, size_t length);
// Waits (on the platform clock) at most ms for room to send: WaitWritable, WaitHangup when the
// connection is gone, 0 on time-out.
int SocketWaitWritable(int fd, int ms);
// One receive, waiting at most the socket's receive time-out; bytes, 0 when the peer closed,
// -1 on error or time-out.
long SocketReceive(int fd, void* buffer, size_t size);
// Shuts the sending side down and closes the socket.
void SocketClose(int fd);

// UDP socket bound to address:port (0 = any local address) with the receive time-out set;
// when ifName is not empty it is also tied to that interface where the system permits it.
// -1 on failure.
int UdpOpen(uint32_t localAddress, uint16_t localPort, int receiveTimeoutMs, const std::string& ifName);
// Sends a datagram to the search route's destination address at the port, broadcast allowed;
// false on failure.
bool UdpSendToSearchRoute(int fd, const void* data, size_t length, uint16_t port);
// One datagram; bytes or -1 (time-out included). The sender is written only on success.
long UdpReceiveFrom(int fd, void* buffer, size_t size, uint32_t& senderAddress, uint16_t& senderPort);

}  // namespace platform
