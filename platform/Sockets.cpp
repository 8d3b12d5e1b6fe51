/*
 * Wraps IPv4 sockets for the printer link. A TCP connect runs non-blocking with a bounded poll and
 * is then switched back to blocking, so later sends and receives wait as usual. Each system call
 * is retried on EINTR. Search datagrams go to a process-wide route that a mutex guards and that
 * each send copies.
 */
#include "platform/Sockets.h"

#include "platform/Clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_routeMutex;
SearchRoute g_route;

// Both values are in host order here and are converted to network order.
sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(address);
    sin.sin_port = htons(port);
    return sin;
}

// For 1500 ms this sets 1 s and 500000 µs; a zero time-out makes a blocking receive wait without
// limit.
bool SetReceiveTimeout(int fd, int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

}  // namespace

// The route is copied under the lock so that a concurrent SetSearchRoute cannot tear its string.
SearchRoute GetSearchRoute() { std::lock_guard<std::mutex> l(g_routeMutex); return g_route; }
void SetSearchRoute(const SearchRoute& route) { std::lock_guard<std::mutex> l(g_routeMutex); g_route = route; }

bool ParseIPv4(const std::string& text, uint32_t& address) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    address = ntohl(a.s_addr);
    return true;
}

std::string FormatIPv4(uint32_t address) {
    in_addr a{};
    a.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &a, text, sizeof text) ? std::string(text) : std::string();
}

// Only the first address getaddrinfo returns is used; text that is not a dotted address is
// resolved through the name service.
bool ResolveIPv4(const std::string& host, uint32_t& address) {
    if (ParseIPv4(host, address)) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    address = ntohl(reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(res);
    return true;
}

// The socket starts non-blocking so that connect returns at once with EINPROGRESS, and the wait is
// then bounded by timeoutMs instead of the system's connect time-out.
int TcpConnect(uint32_t address, uint16_t port, int receiveTimeoutMs, int timeoutMs) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (!SetReceiveTimeout(fd, receiveTimeoutMs)) { close(fd); return -1; }
    sockaddr_in sin = MakeAddress(address, port);
    int rc = connect(fd, reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    if (rc != 0 && errno != EINPROGRESS) { close(fd); return -1; }
    if (rc != 0) {
        pollfd p{fd, POLLOUT, 0};
        int n;
        do n = poll(&p, 1, timeoutMs); while (n < 0 && errno == EINTR);
        int err = 0;
        socklen_t len = sizeof err;
        // POLLOUT signals that the connect has finished, whether it worked or not; SO_ERROR tells
        // which, and a poll result of 0 means the time-out ran out.
        if (n <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(fd);
            return -1;
        }
    }
    // Back to blocking: sends wait for room, receives wait for the receive time-out.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) { close(fd); return -1; }
    return fd;
}

long SocketSend(int fd, const void* data, size_t length) {
    ssize_t n;
    do n = send(fd, data, length, MSG_NOSIGNAL); while (n < 0 && errno == EINTR);
    return n;
}

// MSG_DONTWAIT keeps this single call from blocking even though the socket was set back to
// blocking; every error other than EAGAIN is reported as Gone.
IoResult SocketSendNow(int fd, const void* data, size_t length) {
    for (;;) {
        ssize_t n = send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return {IoStatus::Done, static_cast<long>(n), 0};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::WouldBlock, 0, errno};
        return {IoStatus::Gone, 0, errno};
    }
}

// The hang-up flags are checked first, so a broken connection reports WaitHangup even when POLLOUT
// is also set.
int SocketWaitWritable(int fd, int ms) {
    const int rev = PollFd(fd, POLLOUT, ms);
    if (rev & (POLLHUP | POLLERR | POLLNVAL)) return WaitHangup;
    return (rev & POLLOUT) ? WaitWritable : 0;
}

long SocketReceive(int fd, void* buffer, size_t size) {
    ssize_t n;
    do n = recv(fd, buffer, size, 0); while (n < 0 && errno == EINTR);
    return n;
}

// A negative descriptor is ignored; the write shutdown sends the end of the stream before the
// descriptor is released.
void SocketClose(int fd) {
    if (fd < 0) return;
    shutdown(fd, SHUT_WR);
    close(fd);
}

int UdpOpen(uint32_t localAddress, uint16_t localPort, int receiveTimeoutMs, const std::string& ifName) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (!SetReceiveTimeout(fd, receiveTimeoutMs)) { close(fd); return -1; }
    // A broadcast leaves by the interface the socket is tied to; without privilege the
    // system refuses the tie and the route decides, which is the most that can be done.
    if (!ifName.empty())
        setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, ifName.c_str(), static_cast<socklen_t>(ifName.size()));
    // The result of the interface tie is ignored, so the bind goes ahead either way.
    sockaddr_in sin = MakeAddress(localAddress, localPort);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) { close(fd); return -1; }
    return fd;
}

// The route supplies only the address; the port comes from the caller, and SO_BROADCAST is set
// again on each send.
bool UdpSendToSearchRoute(int fd, const void* data, size_t length, uint16_t port) {
    SearchRoute route = GetSearchRoute();
    uint32_t destination = 0;
    if (!ParseIPv4(route.Destination, destination)) return false;
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return false;
    sockaddr_in sin = MakeAddress(destination, port);
    ssize_t n;
    do n = sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    while (n < 0 && errno == EINTR);
    return n >= 0;
}

long UdpReceiveFrom(int fd, void* buffer, size_t size, uint32_t& senderAddress, uint16_t& senderPort) {
    sockaddr_in sin{};
    socklen_t len = sizeof sin;
    ssize_t n;
    do n = recvfrom(fd, buffer, size, 0, reinterpret_cast<sockaddr*>(&sin), &len);
    while (n < 0 && errno == EINTR);
    // On failure the sender outputs are left as they were.
    if (n < 0) return -1;
    senderAddress = ntohl(sin.sin_addr.s_addr);
    senderPort = ntohs(sin.sin_port);
    return n;
}

}  // namespace platform
