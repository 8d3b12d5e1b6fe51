#pragma once
// A network printer on 127.0.0.1 whose answers follow the platform clock instead of the
// machine's speed: a clock that moves on by a step whenever it is read and reports each new
// time, and a TCP peer that the test serves from that report. The peer takes what has arrived
// and writes its answer on the reading thread itself, so an answer "at 2500 ms" is in the
// socket before the clock shows a later time, however busy the machine is.
#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// A clock whose time moves on by a step every time it is read, and that tells the test each
// new time, so a scripted printer can answer at a given time of this clock whatever the
// machine's speed.
class SteppingClock : public platform::Clock {
public:
    int64_t NowMs() override { return Advance(kStepMs); }
    void SleepMs(int ms) override { Advance(ms > 0 ? ms : 0); }
    int PollFd(int fd, short events, int ms) override {
        const int r = platform::FakeClock().PollFd(fd, events, 0);
        if (r == 0) Advance(ms > 0 ? ms : 0);
        return r;
    }
    // Runs fn with every new time (on the thread that moved the clock); nullptr ends that.
    void OnTime(std::function<void(int64_t)> fn) {
        std::lock_guard<std::mutex> lock(m_);
        onTime_ = std::move(fn);
    }

private:
    int64_t Advance(int ms) {
        const int64_t now = now_ += ms;
        std::function<void(int64_t)> hook;
        {
            std::lock_guard<std::mutex> lock(m_);
            hook = onTime_;
        }
        if (hook) hook(now);
        return now;
    }
    static constexpr int kStepMs = 10;
    std::atomic<int64_t> now_{1000000};
    std::mutex m_;
    std::function<void(int64_t)> onTime_;
};

// A printer on 127.0.0.1 served from SteppingClock's reports: Poll takes what has arrived,
// Send writes at once.
class ClockDrivenPeer {
public:
    ClockDrivenPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listen_, 4) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~ClockDrivenPeer() {
        if (conn_ >= 0) ::close(conn_);
        if (listen_ >= 0) ::close(listen_);
    }
    int Port() const { return port_; }
    // Accepts the connection and takes what has arrived, without waiting.
    const std::string& Poll() {
        if (conn_ < 0) conn_ = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK);
        char buffer[256];
        long n;
        while (conn_ >= 0 && (n = ::recv(conn_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            received_.append(buffer, static_cast<size_t>(n));
        return received_;
    }
    void Send(const std::string& bytes) {
        if (conn_ >= 0) (void)!::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

private:
    int listen_ = -1;
    int conn_ = -1;
    int port_ = 0;
    std::string received_;
};

}  // namespace testsupport
