/*
 * Simulates a printer on a pseudo-terminal, a TCP listener and a UDP responder, all served by one
 * background thread started on first use. Bytes the host sends are recorded, cut into lines at LF
 * (a trailing CR is dropped) and matched against scripted rules. The newest matching rule's reply
 * is queued on that connection with due times, and the thread writes each piece once the clock
 * reaches it. All shared state lives in State behind one mutex and condition variable. Public
 * calls change it and wake the thread through an eventfd; the Wait calls and DeliverDue block on
 * the condition variable, which the thread notifies after each pass. Time comes from the steady
 * clock or from an attached TestClock, on which DeliverDue drives delivery step by step.
 */
#include "tests/support/PrinterSimulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Milliseconds on the monotonic steady clock; Now() uses it whenever no test clock is attached, so
// wall-clock changes never move due times.
int64_t RealNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Bytes waiting to go out on one connection, in the order they were scheduled.
struct Pending {
    // Clock time in ms from which the bytes may be written; flush sends pieces strictly in queue
    // order, each only once Now() has reached it.
    int64_t dueMs;
    // Shrinks from the front on a partial write, so what remains is exactly what is still to go;
    // an empty string without hangUp is just dropped.
    std::string bytes;
    bool hangUp = false;   // after these bytes the line hangs up
};

// One host-facing line, the pseudo-terminal master or one accepted TCP socket, with its input not
// yet cut into lines and its output queue.
struct Conn {
    int fd = -1;
    Source source = Source::Pty;
    // 0 for the pseudo-terminal; TCP connections get increasing ids from nextConnId, which onBytes
    // and the poll loop use to find the connection again after the lock was let go.
    int id = 0;
    // Bytes after the last LF seen; they become the start of the next line once more input
    // arrives.
    std::string partialLine;
    std::deque<Pending> out;
    // Due time of the last piece scheduled; Schedule and FeedStream start from it, so later
    // replies never go out ahead of earlier ones.
    int64_t lastDueMs = 0;
    // Marks the connection for closing; the poll loop closes and erases it at the top of its next
    // pass, and flush skips it until then.
    bool dropRequested = false;
    bool full = false;   // the last write found the host's end full: nothing more goes for now
};

// A UDP answer waiting for its due time, with the address of the question's sender it goes back
// to.
struct Datagram {
    int64_t dueMs;
    sockaddr_in to;
    std::string bytes;
};

// Equals needs the whole line; StartsWith compares the line's first pattern.size() characters, so
// a line shorter than the pattern never matches; Contains finds it anywhere. An empty pattern
// matches every line under StartsWith and Contains.
bool Matches(const Rule& r, const std::string& line) {
    switch (r.match) {
    case Match::Equals: return line == r.pattern;
    case Match::StartsWith: return line.compare(0, r.pattern.size(), r.pattern) == 0;
    case Match::Contains: return line.find(r.pattern) != std::string::npos;
    }
    // Reached only for a Match value outside the enumerators.
    return false;
}

// Closes only a valid descriptor and always leaves -1, so a second call, or a call on a
// never-opened field, does nothing.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Binds a socket of the given type to address:port; returns the fd (or -1) and the port bound.
int BindInet(int type, const std::string& address, int port, int& boundPort) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    // Fails before any socket exists when the address is not dotted IPv4 text.
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return -1;
    int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    // With port 0 the kernel picks a free port; getsockname reads back the one actually bound into
    // boundPort.
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    boundPort = ntohs(sa.sin_port);
    return fd;
}

}  // namespace

int ConnectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Shared between the thread and the public calls and guarded by m; the thread lets m go around
// poll(), its reads and the respond callbacks.
struct PrinterSimulator::State {
    mutable std::mutex m;
    mutable std::condition_variable cv;
    // Non-blocking eventfd that is always entry 0 of the poll set; Wake adds to its counter so
    // poll returns and the thread rebuilds its set from the changed state.
    int wakeFd = -1;
    // Once set it is never cleared: EnsureThread starts no new thread and the Start calls refuse,
    // so a simulator runs at most once.
    bool stop = false;
    bool running = false;

    // Pseudo-terminal: the master we talk on, and a slave descriptor held open so the line keeps
    // its raw settings and the master never sees a hang-up between the host's opens.
    Conn pty;
    int ptySlaveHold = -1;
    // Kept after Unplug and Stop, so StartPty then returns this name rather than opening a new
    // line.
    std::string ptyPath;
    // Set by Unplug; the thread closes the line, clears its queue, resets the flag and notifies,
    // and Delivered reports not done until then.
    bool unplugRequested = false;
    // Symlinks made by LinkPty, removed again in Stop.
    std::vector<std::string> links;

    int tcpListen = -1;
    int tcpPort = 0;
    // SO_RCVBUF value applied to each accepted socket; 0 leaves the kernel default.
    int tcpReceiveBuffer = 0;
    std::vector<Conn> tcp;
    // Starts at 1, so a TCP id never equals the pty's 0.
    int nextConnId = 1;

    int udpFd = -1;
    int udpPort = 0;
    std::vector<std::string> searchDatagrams;
    // Chooses between the raw datagrams and one answer built from searchAnswer; each of the two
    // setters switches it.
    bool searchDatagramsSet = false;
    SearchAnswer searchAnswer;
    int searchDelayMs = 0;
    std::deque<Datagram> udpOut;

    std::vector<Rule> rules;
    // Largest piece Schedule queues at once; 0 sends each chunk whole.
    size_t paceBytes = 0;
    int paceGapMs = 0;
    // While true no input is read: the poll set drops POLLIN and take refuses, so the bytes stay
    // in the kernel's buffers.
    bool hold = false;
    // Compared with the running total in bytes, not counted from when it was set.
    size_t holdAfterBytes = 0;   // 0: never hold by itself
    // When false, lines, stream and record stay empty, but bytes is still counted and rules still
    // answer.
    bool keepRecord = true;
    // Every received chunk is appended and flushed here while open, whatever keepRecord says.
    FILE* recordFile = nullptr;
    // The endless stream (StreamWithoutEnd): text, gap, limit and bytes queued so far.
    std::string streamBytes;
    int streamGapMs = 0;
    // 0 means no limit; the count is over all connections together, in bytes queued.
    size_t streamLimit = 0;
    size_t streamQueued = 0;

    // Each chunk as read, with the source and connection it came from, in arrival order.
    std::vector<ReceivedChunk> record;
    std::string stream;
    // Bytes received on the pty and TCP connections, not UDP; counted even when keepRecord is
    // false and reset by ClearRecord.
    size_t bytes = 0;
    std::vector<std::string> lines;
    // Every UDP datagram received, whether or not it was a search question.
    std::vector<std::string> questions;
    // TCP connections accepted over the simulator's life; ClearRecord does not reset it.
    int connections = 0;
    // Set by the thread from the moment poll() returns until the iteration's writes are done,
    // so DeliverDue never mistakes bytes taken off a descriptor but not yet answered for none.
    bool working = false;
    // The clock replies are timed on; null for the real clock.
    TestClock* clock = nullptr;

    // The time every due value is measured on; switching clocks needs AttachClock's shift to keep
    // queued due times meaningful.
    int64_t Now() const { return clock ? clock->Time() : RealNowMs(); }
    // One more piece of the endless stream on each connection whose last one went out.
    void FeedStream(int64_t now) {
        // An empty text turns the stream off.
        if (streamBytes.empty()) return;
        auto feed = [&](Conn& c) {
            // Only an idle queue gets a piece, so at most one stream piece waits per connection
            // and it never goes ahead of a queued reply.
            if (!c.out.empty() || (streamLimit > 0 && streamQueued >= streamLimit)) return;
            // E.g. gap 20, lastDueMs 500 and now 510 put the piece at 520; at now 600 it is due at
            // once.
            const int64_t due = std::max(now, c.lastDueMs + streamGapMs);
            c.out.push_back({due, streamBytes});
            c.lastDueMs = due;
            streamQueued += streamBytes.size();
        };
        if (pty.fd >= 0) feed(pty);
        for (auto& c : tcp) feed(c);
    }
    // True when everything the host sent is taken in and answered and everything due by `now`
    // is delivered; called with m held.
    bool Delivered(int64_t now) const;
    // Earliest due time among the queue fronts, or kNothingDue when every queue is empty.
    int64_t NextDue() const;

    // The write's result is ignored; any nonzero count makes the wake descriptor readable.
    void Wake() {
        if (wakeFd >= 0) {
            uint64_t one = 1;
            [[maybe_unused]] auto r = ::write(wakeFd, &one, sizeof one);
        }
    }

    // Schedules a reply's chunks after what is already queued on the connection.
    void Schedule(Conn& c, const Reply& reply) {
        // Starts after the later of now and the last piece queued, plus the reply's delay.
        int64_t due = std::max(Now(), c.lastDueMs) + reply.delayMs;
        bool first = true;
        for (const auto& chunk : reply.chunks) {
            // With now 1000, lastDueMs 1200, delayMs 50, gapMs 10 and chunks "ab","cd", the pieces
            // are due at 1250 and 1260 and lastDueMs becomes 1260.
            if (!first) due += reply.gapMs;
            first = false;
            if (paceBytes == 0 || chunk.size() <= paceBytes) {
                c.out.push_back({due, chunk});
                continue;
            }
            // Pacing splits a longer chunk: with paceBytes 2 and paceGapMs 5, "abcde" due at 100
            // goes as "ab" at 100, "cd" at 105 and "e" at 110, and the next chunk's gap counts
            // from 110.
            for (size_t i = 0; i < chunk.size(); i += paceBytes) {
                if (i > 0) due += paceGapMs;
                c.out.push_back({due, chunk.substr(i, paceBytes)});
            }
        }
        // The hang-up marker is due with the last piece, and flush reaches it only after
        // everything before it has gone.
        if (reply.hangUpAfter) c.out.push_back({due, std::string(), true});
        c.lastDueMs = due;
    }

    // Returns null once the pty has closed or the TCP connection was erased.
    Conn* FindConn(Source source, int id) {
        if (source == Source::Pty) return pty.fd >= 0 ? &pty : nullptr;
        for (auto& c : tcp)
            if (c.id == id) return &c;
        return nullptr;
    }

    // Without explicit datagrams, one answer whose port line is the answer's own port, else the
    // bound TCP port, else 9100 when no listener is bound.
    std::vector<std::string> SearchReplies() const {
        if (searchDatagramsSet) return searchDatagrams;
        return {searchAnswer.Build(tcpPort > 0 ? tcpPort : 9100)};
    }
};

namespace {
// Bytes a descriptor holds for reading; 0 when none (or not a socket/terminal).
bool Readable(int fd) {
    // Zero-timeout poll: true only when the descriptor reports POLLIN right now.
    pollfd p{fd, POLLIN, 0};
    // poll() also pushes bytes a pseudo-terminal has buffered but not handed to its reader.
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Zero-timeout poll for POLLOUT; Delivered uses it to tell whether a connection found full can
// take bytes again.
bool Writable(int fd) {
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
}

// Bytes sent on a socket that the peer has not yet acknowledged, read with SIOCOUTQ; 0 when the
// ioctl fails.
int UnackedBytes(int fd) {
    int n = 0;
    return ::ioctl(fd, SIOCOUTQ, &n) == 0 ? n : 0;
}

// Whether a socket of this process connected to 127.0.0.1:port (the host's end) still has
// bytes the simulator's end has not acknowledged, i.e. bytes on their way.
bool HostSendsPending(int port) {
    // Scans this process's own descriptors, so it sees the host's sockets only when host and
    // simulator share the process.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return false;
    bool pending = false;
    while (dirent* e = ::readdir(dir)) {
        // "." and ".." parse as 0 and are skipped together with descriptors 0 to 2.
        const int fd = std::atoi(e->d_name);
        if (fd <= 2) continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        // Non-sockets, unconnected sockets and non-IPv4 peers fail here and are passed over.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET) continue;
        // Only the peer port is compared.
        if (ntohs(peer.sin_port) == port && UnackedBytes(fd) > 0) pending = true;
    }
    ::closedir(dir);
    return pending;
}
}  // namespace

bool PrinterSimulator::State::Delivered(int64_t now) const {
    // A pass of the thread in progress or an unplug not yet carried out means the state is still
    // moving.
    if (working || unplugRequested) return false;
    // A connection whose host end is full takes nothing more until the host reads.
    auto due = [now](const Conn& c) {
        // The front piece's time has come and the connection is not stuck on a full host end that
        // is still unwritable.
        return !c.out.empty() && c.out.front().dueMs <= now && !(c.full && !Writable(c.fd));
    };
    // Unread pty input counts only when not held, because held input is meant to stay on the line.
    if (pty.fd >= 0 && (due(pty) || (!hold && Readable(pty.fd)))) return false;
    if (tcpListen >= 0 && Readable(tcpListen)) return false;   // a connection not yet accepted
    for (const auto& c : tcp) {
        if (c.dropRequested) return false;   // a hang-up not yet done
        // Bytes in flight count until the host's end is full and takes no more.
        if (due(c) || (!c.full && UnackedBytes(c.fd) > 0) || (!hold && Readable(c.fd))) return false;
    }
    if (udpFd >= 0 && (Readable(udpFd) || (!udpOut.empty() && udpOut.front().dueMs <= now))) return false;
    // With input held, or no TCP connection, the host's sockets are not inspected; otherwise the
    // host's own unacknowledged sends mean more input is on its way.
    return hold || tcp.empty() || !HostSendsPending(tcpPort);
}

int64_t PrinterSimulator::State::NextDue() const {
    int64_t next = ClockPeer::kNothingDue;
    if (pty.fd >= 0 && !pty.out.empty()) next = std::min(next, pty.out.front().dueMs);
    for (const auto& c : tcp)
        if (!c.out.empty()) next = std::min(next, c.out.front().dueMs);
    if (udpFd >= 0 && !udpOut.empty()) next = std::min(next, udpOut.front().dueMs);
    return next;
}

// ---- Reply and search answer ----

Reply Reply::Text(std::string bytes, int delayMs) {
    // One chunk after delayMs, with no gap and no hang-up.
    Reply r;
    r.chunks.push_back(std::move(bytes));
    r.delayMs = delayMs;
    return r;
}

// Chunks go out gapMs apart, the first after delayMs; an empty list queues nothing but still moves
// lastDueMs on by delayMs.
Reply Reply::Chunks(std::vector<std::string> chunks, int gapMs, int delayMs) {
    Reply r;
    r.chunks = std::move(chunks);
    r.gapMs = gapMs;
    r.delayMs = delayMs;
    return r;
}

// Empty reply: a rule with it uses up a match and answers nothing.
Reply Reply::None() { return Reply{}; }

Reply Reply::AtBaud(const std::string& bytes, int baud) {
    Reply r;
    for (char c : bytes) r.chunks.emplace_back(1, c);
    // One byte per chunk, gap 10000/baud ms with a floor of 1: 9600 gives 1 ms, 1200 gives 8 ms,
    // and 0 or a negative baud is taken as 1, giving 10000 ms.
    r.gapMs = std::max(1, 10000 / std::max(1, baud));
    return r;
}

Reply Reply::Bursts(const std::string& bytes, size_t burstBytes, int gapMs) {
    Reply r;
    // Cuts into pieces of burstBytes, e.g. 10 bytes with burstBytes 4 give pieces of 4, 4 and 2,
    // gapMs apart.
    for (size_t i = 0; i < bytes.size(); i += std::max<size_t>(1, burstBytes)) r.chunks.push_back(bytes.substr(i, burstBytes));
    r.gapMs = gapMs;
    return r;
}

// Only the first cut bytes are sent, then the line hangs up; a cut past the end sends all of
// bytes.
Reply Reply::HangUpAfter(const std::string& bytes, size_t cut) {
    Reply r = Text(bytes.substr(0, cut));
    r.hangUpAfter = true;
    return r;
}

// Seven lines, each ending in CR LF, with the TCP port as the fifth; the answer's own port wins
// over defaultTcpPort when positive.
std::string SearchAnswer::Build(int defaultTcpPort) const {
    const std::string crlf = "\r\n";
    int port = tcpPort > 0 ? tcpPort : defaultTcpPort;
    return first + crlf + alias + crlf + usbSerial + crlf + line4 + crlf + std::to_string(port) + crlf +
           line6 + crlf + modelLine + crlf;
}

// Static text built once, so the returned reference stays valid for the program's life.
const std::string& PrinterSimulator::ConfigReply() {
    // The firmware text comes first: its first "." tells the emulation letter two places before.
    static const std::string text =
        "VR-310 G2.005\r\n"
        "^H10\r\n^S4\r\n^O0\r\n^D1\r\n^AT\r\n^E18\r\n^W832\r\n^Q100,3\r\n"
        "SERIAL PORT: 9600,N,8,1\r\n"
        "OPTION: NONE\r\n"
        "Code Page: 850\r\n";
    return text;
}

// Same lifetime as ConfigReply's text.
const std::string& PrinterSimulator::NetConfigReply() {
    static const std::string text =
        "^G2;^XCODEPAGE,14;^XSMARTBACKFEED,1;^XTOPOFFORM,0;^XBUZZER,1;^Y9600,N,8,1\r\n";
    return text;
}

// ---- Life cycle ----

PrinterSimulator::PrinterSimulator() : s_(std::make_unique<State>()) {
    // Created before any start call, since StartPty and StartSocket wake the thread through it;
    // the defaults go in first, so rules a test adds later take precedence.
    s_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    LoadDefaultRules();
}

// The clock is read under the lock but disconnected outside it, then Stop joins the thread; wakeFd
// closes last because Stop still wakes through it.
PrinterSimulator::~PrinterSimulator() {
    TestClock* clock = nullptr;
    {
        std::lock_guard<std::mutex> l(s_->m);
        clock = s_->clock;
    }
    if (clock) clock->Disconnect(*this);
    Stop();
    CloseFd(s_->wakeFd);
}

// Starts at most one thread, and none after Stop.
void PrinterSimulator::EnsureThread() {
    std::lock_guard<std::mutex> l(s_->m);
    if (s_->running || s_->stop) return;
    s_->running = true;
    thread_ = std::thread([this] { Run(); });
}

// The thread is joined before the descriptors close, so it never polls or writes a closed number;
// the final notify lets waiters re-check.
void PrinterSimulator::Stop() {
    {
        std::lock_guard<std::mutex> l(s_->m);
        s_->stop = true;
        s_->Wake();
    }
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> l(s_->m);
    s_->running = false;
    CloseFd(s_->pty.fd);
    CloseFd(s_->ptySlaveHold);
    CloseFd(s_->tcpListen);
    for (auto& c : s_->tcp) CloseFd(c.fd);
    s_->tcp.clear();
    CloseFd(s_->udpFd);
    // Removes only the symlinks this simulator made.
    for (const auto& link : s_->links) ::unlink(link.c_str());
    s_->links.clear();
    if (s_->recordFile) std::fclose(s_->recordFile);
    s_->recordFile = nullptr;
    s_->cv.notify_all();
}

std::string PrinterSimulator::StartPty() {
    {
        std::lock_guard<std::mutex> l(s_->m);
        // Returns the current path, possibly empty, after Stop or once a line was opened, even if
        // Unplug has closed it since; an empty string on any failure below.
        if (s_->stop || s_->pty.fd >= 0 || !s_->ptyPath.empty()) return s_->ptyPath;
        // Non-blocking master, so the thread's reads and writes return EAGAIN instead of blocking.
        int master = ::open("/dev/ptmx", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master < 0) return {};
        char name[128];
        if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
            ::close(master);
            return {};
        }
        // Opening the slave here, before the host, lets the raw settings be applied and kept by
        // the held descriptor.
        int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave < 0) {
            ::close(master);
            return {};
        }
        // Raw line: no echo, no CR/LF translation, no line editing, so bytes pass unchanged.
        termios t{};
        if (::tcgetattr(slave, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
        }
        // Reset, so no queue, partial line or due time survives from an earlier line.
        s_->pty = Conn{};
        s_->pty.fd = master;
        s_->pty.source = Source::Pty;
        s_->pty.id = 0;
        s_->ptySlaveHold = slave;
        s_->ptyPath = name;
        s_->Wake();
    }
    // Called outside the lock because EnsureThread takes it itself.
    EnsureThread();
    return PtyPath();
}

bool PrinterSimulator::LinkPty(const std::string& linkPath) {
    std::lock_guard<std::mutex> l(s_->m);
    if (s_->ptyPath.empty()) return false;
    struct stat st{};
    // lstat looks at the link itself, so an existing symlink is replaced whatever it points to.
    if (::lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) return false;   // never replace a real file
        ::unlink(linkPath.c_str());
    }
    if (::symlink(s_->ptyPath.c_str(), linkPath.c_str()) != 0) return false;
    s_->links.push_back(linkPath);
    return true;
}

// Binds the TCP listener (stream) or the UDP responder (datagram) once.
int PrinterSimulator::StartSocket(bool stream, const std::string& address, int port) {
    {
        std::lock_guard<std::mutex> l(s_->m);
        // References into State pick which pair of fields this call fills.
        int& fd = stream ? s_->tcpListen : s_->udpFd;
        int& bound = stream ? s_->tcpPort : s_->udpPort;
        if (s_->stop) return 0;
        // A second call returns the port already bound and ignores the new address and port.
        if (fd >= 0) return bound;
        int newFd = BindInet(stream ? SOCK_STREAM : SOCK_DGRAM, address, port, bound);
        // 0 means failure, as it does after Stop.
        if (newFd < 0) return 0;
        if (stream && ::listen(newFd, 16) != 0) {
            ::close(newFd);
            return 0;
        }
        fd = newFd;
        s_->Wake();
    }
    EnsureThread();
    return stream ? TcpPort() : UdpPort();
}

int PrinterSimulator::StartTcp(const std::string& address, int port) { return StartSocket(true, address, port); }
int PrinterSimulator::StartUdp(const std::string& address, int port) { return StartSocket(false, address, port); }

std::string PrinterSimulator::PtyPath() const { std::lock_guard<std::mutex> l(s_->m); return s_->ptyPath; }
int PrinterSimulator::TcpPort() const { std::lock_guard<std::mutex> l(s_->m); return s_->tcpPort; }
int PrinterSimulator::UdpPort() const { std::lock_guard<std::mutex> l(s_->m); return s_->udpPort; }

// ---- Script ----

void PrinterSimulator::AddRule(Rule rule) {
    // Appended last, so it is the first rule tried for each line.
    std::lock_guard<std::mutex> l(s_->m);
    s_->rules.push_back(std::move(rule));
}

namespace {
// times and respond keep Rule's defaults.
Rule MakeRule(Match match, const std::string& pattern, Reply reply) {
    Rule r;
    r.match = match;
    r.pattern = pattern;
    r.reply = std::move(reply);
    return r;
}
}  // namespace

void PrinterSimulator::OnLine(const std::string& line, Reply reply) {
    AddRule(MakeRule(Match::Equals, line, std::move(reply)));
}

void PrinterSimulator::OnPrefix(const std::string& prefix, Reply reply) {
    AddRule(MakeRule(Match::StartsWith, prefix, std::move(reply)));
}

void PrinterSimulator::ClearRules() {
    std::lock_guard<std::mutex> l(s_->m);
    s_->rules.clear();
}

// Each OnLine adds an Equals rule, so only exact lines, with their CR LF cut off, get these
// answers; a test's later rule for the same line wins.
void PrinterSimulator::LoadDefaultRules() {
    // Identification.
    OnLine("~B", Reply::Text(kIdentReply));
    OnLine("~~INTERNALCOMMANDM5,24", Reply::Text(kEepromReply));
    OnLine("^XSET,LCDTYPE,", Reply::Text(kLcdTypeReply));
    // Reading the settings. The one-value replies end with an empty line, so a read until the
    // next CR LF after the value's own ends as soon as the reply is complete.
    OnLine("^XGET,CONFIG", Reply::Text(ConfigReply()));
    OnLine("^XSET,NETCONFIG", Reply::Text(NetConfigReply()));
    OnLine("~S,OFFSETX", Reply::Text("0\r\n\r\n"));
    OnLine("~S,OFFSETY", Reply::Text("0\r\n\r\n"));
    OnLine("^XGET,LANGUAGE", Reply::Text("0\r\n\r\n"));
    OnLine("^XGET,KEYBOARD", Reply::Text("0\r\n\r\n"));
}

// Switches back to the built answer; the delay applies to answers queued for later questions.
void PrinterSimulator::SetSearchAnswer(const SearchAnswer& answer, int delayMs) {
    std::lock_guard<std::mutex> l(s_->m);
    s_->searchAnswer = answer;
    s_->searchDatagramsSet = false;
    s_->searchDelayMs = delayMs;
}

// Each datagram goes as its own reply, all due together.
void PrinterSimulator::SetSearchDatagrams(std::vector<std::string> datagrams, int delayMs) {
    std::lock_guard<std::mutex> l(s_->m);
    s_->searchDatagrams = std::move(datagrams);
    s_->searchDatagramsSet = true;
    s_->searchDelayMs = delayMs;
}

// ---- Control ----

void PrinterSimulator::Send(const std::string& bytes) {
    // Queued after whatever each connection already has waiting; a connection accepted later does
    // not get these bytes.
    std::lock_guard<std::mutex> l(s_->m);
    if (s_->pty.fd >= 0) s_->Schedule(s_->pty, Reply::Text(bytes));
    for (auto& c : s_->tcp) s_->Schedule(c, Reply::Text(bytes));
    s_->Wake();
}

void PrinterSimulator::StreamWithoutEnd(const std::string& bytes, int gapMs, size_t totalLimit) {
    std::lock_guard<std::mutex> l(s_->m);
    s_->streamBytes = bytes;
    // A negative gap is taken as 0; totalLimit 0 means no limit, and the queued count restarts.
    s_->streamGapMs = std::max(0, gapMs);
    s_->streamLimit = totalLimit;
    s_->streamQueued = 0;
    s_->Wake();
}

void PrinterSimulator::SetLinePacing(size_t burstBytes, int gapMs) {
    std::lock_guard<std::mutex> l(s_->m);
    // Applies only to replies scheduled after this call; queued pieces keep their sizes.
    s_->paceBytes = burstBytes;
    s_->paceGapMs = gapMs;
}

void PrinterSimulator::SetTcpReceiveBuffer(int bytes) {
    std::lock_guard<std::mutex> l(s_->m);
    s_->tcpReceiveBuffer = bytes;
    // Set on the listener too, so connections accepted later are opened with the small window.
    if (s_->tcpListen >= 0 && bytes > 0) ::setsockopt(s_->tcpListen, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void PrinterSimulator::HoldInput(bool hold) {
    std::lock_guard<std::mutex> l(s_->m);
    s_->hold = hold;
    // Wakes the thread so it rebuilds its poll set with or without POLLIN at once.
    s_->Wake();
}

void PrinterSimulator::HoldInputAfter(size_t bytes) {
    std::lock_guard<std::mutex> l(s_->m);
    // If the total already reached the value, the next chunk is read whole and input holds after
    // it; 0 turns this off.
    s_->holdAfterBytes = bytes;
}

void PrinterSimulator::Unplug() {
    std::unique_lock<std::mutex> l(s_->m);
    // Without a thread the descriptors are closed here directly; the pty queue is left as it is.
    if (!s_->running) {
        CloseFd(s_->pty.fd);
        CloseFd(s_->ptySlaveHold);
        return;
    }
    s_->unplugRequested = true;
    s_->Wake();
    // The thread closes the descriptors; wait (bounded) so the caller sees the line gone.
    s_->cv.wait_for(l, std::chrono::seconds(2), [&] { return !s_->unplugRequested; });
}

void PrinterSimulator::DiscardUnread() {
    std::lock_guard<std::mutex> l(s_->m);
    // tcflush on the slave discards bytes the simulator wrote to the master that the host has not
    // yet read.
    if (s_->ptySlaveHold >= 0) ::tcflush(s_->ptySlaveHold, TCIFLUSH);
}

void PrinterSimulator::DropConnections() {
    std::unique_lock<std::mutex> l(s_->m);
    for (auto& c : s_->tcp) c.dropRequested = true;
    s_->Wake();
    // Returns once every connection is closed, the thread is not running, or 2 s have passed.
    s_->cv.wait_for(l, std::chrono::seconds(2), [&] { return s_->tcp.empty() || !s_->running; });
}

bool PrinterSimulator::SetRecordFile(const std::string& path) {
    std::lock_guard<std::mutex> l(s_->m);
    if (s_->recordFile) std::fclose(s_->recordFile);
    s_->recordFile = nullptr;
    // An empty path only closes the current file.
    if (path.empty()) return true;
    // Opened for appending in binary mode, so several runs can add to one file.
    s_->recordFile = std::fopen(path.c_str(), "ab");
    return s_->recordFile != nullptr;
}

void PrinterSimulator::SetKeepRecord(bool keep) {
    std::lock_guard<std::mutex> l(s_->m);
    s_->keepRecord = keep;
}

// ---- Record ----

std::vector<std::string> PrinterSimulator::Chunks() const {
    // Copies only each chunk's bytes, without source or connection id.
    std::lock_guard<std::mutex> l(s_->m);
    std::vector<std::string> out;
    for (const auto& c : s_->record) out.push_back(c.bytes);
    return out;
}

std::vector<ReceivedChunk> PrinterSimulator::Record() const { std::lock_guard<std::mutex> l(s_->m); return s_->record; }
std::string PrinterSimulator::Received() const { std::lock_guard<std::mutex> l(s_->m); return s_->stream; }
size_t PrinterSimulator::ReceivedBytes() const { std::lock_guard<std::mutex> l(s_->m); return s_->bytes; }
std::vector<std::string> PrinterSimulator::Lines() const { std::lock_guard<std::mutex> l(s_->m); return s_->lines; }
std::vector<std::string> PrinterSimulator::Questions() const { std::lock_guard<std::mutex> l(s_->m); return s_->questions; }
int PrinterSimulator::Connections() const { std::lock_guard<std::mutex> l(s_->m); return s_->connections; }

// connections and the rules' remaining times are kept; bytes restarts at 0, which also moves where
// HoldInputAfter's count starts.
void PrinterSimulator::ClearRecord() {
    std::lock_guard<std::mutex> l(s_->m);
    s_->record.clear();
    s_->stream.clear();
    s_->bytes = 0;
    s_->lines.clear();
    s_->questions.clear();
}

bool PrinterSimulator::WaitForBytes(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> l(s_->m);
    // Each wait re-checks its predicate on every notify from the thread and returns false on
    // timeout.
    return s_->cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return s_->bytes >= count; });
}

// Matches a whole line as stored, without CR LF; lines stays empty while keepRecord is false.
bool PrinterSimulator::WaitForLine(const std::string& line, int timeoutMs) const {
    std::unique_lock<std::mutex> l(s_->m);
    return s_->cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] {
        return std::find(s_->lines.begin(), s_->lines.end(), line) != s_->lines.end();
    });
}

bool PrinterSimulator::WaitForQuestions(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> l(s_->m);
    return s_->cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return s_->questions.size() >= count; });
}

bool PrinterSimulator::WaitForConnections(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> l(s_->m);
    return s_->cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return s_->connections >= count; });
}

// True when the received stream ends with tail; an empty tail is met at once.
bool PrinterSimulator::WaitForStreamEnd(const std::string& tail, int timeoutMs) const {
    std::unique_lock<std::mutex> l(s_->m);
    return s_->cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] {
        return s_->stream.size() >= tail.size() &&
               s_->stream.compare(s_->stream.size() - tail.size(), tail.size(), tail) == 0;
    });
}

// ---- Timing on a test clock ----

int64_t PrinterSimulator::NextDueMs() {
    std::lock_guard<std::mutex> l(s_->m);
    // The stream is fed first, so an idle connection's next piece counts in the answer.
    s_->FeedStream(s_->Now());
    return s_->NextDue();
}

void PrinterSimulator::DeliverDue(int64_t now) {
    std::unique_lock<std::mutex> l(s_->m);
    s_->FeedStream(s_->Now());
    // Returns at once when the thread is not running or nothing is left to do by now.
    if (!s_->running || s_->Delivered(now)) return;
    s_->Wake();
    // The bound is on real time, since the test clock does not move while this waits.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s_->running && !s_->Delivered(now)) {
        if (std::chrono::steady_clock::now() >= until) {
            std::fprintf(stderr, "printer simulator: still busy after 10 s of real time\n");
            return;
        }
        // The thread notifies after every pass; the short bound covers a host end that only
        // acknowledges (no pass of ours follows that).
        s_->cv.wait_for(l, std::chrono::milliseconds(2));
    }
}

void PrinterSimulator::AttachClock(TestClock* clock) {
    std::lock_guard<std::mutex> l(s_->m);
    // What is scheduled keeps its distance from now on the new clock.
    const int64_t shift = (clock ? clock->Time() : RealNowMs()) - s_->Now();
    // E.g. real time 5000 with a piece due at 5030 and a new clock at 0: shift is -5000 and the
    // piece is due at 30.
    s_->clock = clock;
    for (Conn* c : std::vector<Conn*>{&s_->pty}) {
        for (auto& p : c->out) p.dueMs += shift;
        c->lastDueMs += shift;
    }
    for (auto& c : s_->tcp) {
        for (auto& p : c.out) p.dueMs += shift;
        c.lastDueMs += shift;
    }
    // Datagrams move too, so a pending search answer keeps its delay.
    for (auto& d : s_->udpOut) d.dueMs += shift;
    s_->Wake();
}

// ---- The simulator's thread ----

void PrinterSimulator::Run() {
    State& s = *s_;
    // One 64 KiB buffer reused for every read; each read's bytes are copied out before the next
    // read.
    std::vector<char> buf(64 * 1024);
    TestClock::ThisThreadIsAPeer();

    // Records a chunk, splits complete lines off and answers them, in order.
    auto onBytes = [&](Source source, int id, const char* data, size_t n) {
        // The reply is copied out of the rule, so a respond callback can replace it without
        // touching the rule.
        struct Job { std::string line; Reply reply; std::function<Reply(const std::string&)> respond; };
        std::vector<Job> jobs;
        {
            std::lock_guard<std::mutex> l(s.m);
            Conn* c = s.FindConn(source, id);
            // Bytes for a connection closed since the read are ignored and not counted.
            if (!c) return;
            std::string chunk(data, n);
            s.bytes += n;
            // The read that reaches the threshold was cut by take at exactly that byte, so later
            // bytes stay unread.
            if (s.holdAfterBytes > 0 && s.bytes >= s.holdAfterBytes) s.hold = true;
            if (s.recordFile) {
                std::fwrite(data, 1, n, s.recordFile);
                std::fflush(s.recordFile);
            }
            c->partialLine += chunk;
            size_t start = 0;
            // Each LF ends a line: "ab\r\ncd" gives the line "ab" and leaves "cd" for the next
            // read.
            for (size_t lf; (lf = c->partialLine.find('\n', start)) != std::string::npos; start = lf + 1) {
                std::string line = c->partialLine.substr(start, lf - start);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                // Blank lines, a bare CR LF included, never match rules and are not recorded.
                if (line.empty()) continue;
                if (s.keepRecord) s.lines.push_back(line);
                // The newest rule that matches and still has answers left.
                for (auto it = s.rules.rbegin(); it != s.rules.rend(); ++it) {
                    // times 0 means used up; a negative count is never decremented and answers
                    // without limit.
                    if (it->times == 0 || !Matches(*it, line)) continue;
                    if (it->times > 0) --it->times;
                    jobs.push_back({line, it->reply, it->respond});
                    break;
                }
            }
            c->partialLine.erase(0, start);
            if (s.keepRecord) {
                s.stream += chunk;
                s.record.push_back({source, id, std::move(chunk)});
            } else if (c->partialLine.size() > 4096) {
                c->partialLine.clear();   // binary data: no command line to find
            }
        }
        // Callbacks run with m released, so they may call the simulator's own locking methods.
        for (auto& j : jobs)
            if (j.respond) j.reply = j.respond(j.line);
        std::lock_guard<std::mutex> l(s.m);
        // Looked up again because the connection may have gone while the lock was free.
        Conn* c = s.FindConn(source, id);
        if (c)
            for (const auto& j : jobs) s.Schedule(*c, j.reply);
        s.cv.notify_all();
    };

    // Writes what is due on a connection; keeps the rest of a partial write.
    auto flush = [&](Conn& c, int64_t now) {
        // Pieces go in order; the first one not yet due stops the rest.
        while (!c.out.empty() && c.out.front().dueMs <= now) {
            auto& p = c.out.front();
            if (p.hangUp) {
                // A hang-up discards anything after it; TCP closes on the loop's next pass, while
                // the pty closes master and slave at once.
                c.out.clear();
                if (c.source == Source::Tcp) {
                    c.dropRequested = true;
                } else {
                    CloseFd(c.fd);
                    CloseFd(s.ptySlaveHold);
                }
                return;
            }
            if (p.bytes.empty()) {
                c.out.pop_front();
                continue;
            }
            ssize_t w = c.source == Source::Tcp ? ::send(c.fd, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL)
                                                : ::write(c.fd, p.bytes.data(), p.bytes.size());
            // Marks only a write refused for lack of room; any write that takes bytes clears it.
            c.full = w < 0 && errno == EAGAIN;
            if (w < 0) {
                if (errno == EAGAIN || errno == EINTR) return;
                c.out.clear();   // the host went away: drop what was queued for it
                return;
            }
            p.bytes.erase(0, static_cast<size_t>(w));
            // A partial write leaves the rest at the front for the next pass.
            if (!p.bytes.empty()) return;
            c.out.pop_front();
        }
    };

    for (;;) {
        std::vector<pollfd> fds;
        std::vector<std::pair<Source, int>> who;   // what each entry after the fixed ones is
        int ptyIndex = -1, listenIndex = -1, udpIndex = -1;
        // Poll waits at most 100 ms, so the loop passes at least that often even with nothing due.
        int timeout = 100;
        {
            std::lock_guard<std::mutex> l(s.m);
            if (s.stop) break;
            if (s.unplugRequested) {
                CloseFd(s.pty.fd);
                CloseFd(s.ptySlaveHold);
                s.pty.out.clear();
                s.unplugRequested = false;
                s.cv.notify_all();
            }
            // Connections marked by DropConnections, a hang-up reply or a failed read are closed
            // here, before the poll set is built.
            for (auto it = s.tcp.begin(); it != s.tcp.end();) {
                if (it->dropRequested) {
                    CloseFd(it->fd);
                    it = s.tcp.erase(it);
                } else {
                    ++it;
                }
            }
            s.cv.notify_all();
            int64_t now = s.Now();
            // On a test clock time moves only when the clock says so, and it wakes the thread.
            const bool realTime = s.clock == nullptr;
            s.FeedStream(now);
            auto want = [&](const Conn& c) {
                // Held input leaves POLLIN out, so poll does not wake over bytes that will stay
                // unread.
                short ev = s.hold ? 0 : POLLIN;
                if (!c.out.empty()) {
                    // A due front asks for POLLOUT; a later one only shortens the wait in real
                    // time, e.g. a piece due 30 ms from now lowers the timeout from 100 to 30.
                    if (c.out.front().dueMs <= now) ev |= POLLOUT;
                    else if (realTime) timeout = std::min<int64_t>(timeout, c.out.front().dueMs - now);
                }
                return ev;
            };
            fds.push_back({s.wakeFd, POLLIN, 0});
            if (s.pty.fd >= 0) {
                ptyIndex = static_cast<int>(fds.size());
                fds.push_back({s.pty.fd, want(s.pty), 0});
            }
            if (s.tcpListen >= 0) {
                listenIndex = static_cast<int>(fds.size());
                fds.push_back({s.tcpListen, POLLIN, 0});
            }
            if (s.udpFd >= 0) {
                udpIndex = static_cast<int>(fds.size());
                short ev = POLLIN;
                if (!s.udpOut.empty()) {
                    if (s.udpOut.front().dueMs <= now) ev |= POLLOUT;
                    else if (realTime) timeout = std::min<int64_t>(timeout, s.udpOut.front().dueMs - now);
                }
                fds.push_back({s.udpFd, ev, 0});
            }
            // TCP entries come last, in the same order as who.
            for (const auto& c : s.tcp) {
                who.push_back({Source::Tcp, c.id});
                fds.push_back({c.fd, want(c), 0});
            }
            if (timeout < 0) timeout = 0;
        }

        int ready = ::poll(fds.data(), fds.size(), timeout);
        // EINTR retries with a fresh pass; any other poll error ends the thread.
        if (ready < 0 && errno != EINTR) break;
        {
            std::lock_guard<std::mutex> l(s.m);
            s.working = true;
        }

        if (fds[0].revents & POLLIN) {
            uint64_t v;
            // Draining the counter lets the next poll block again.
            [[maybe_unused]] auto r = ::read(s.wakeFd, &v, sizeof v);
        }
        // Input is taken under the lock and only while not held: a hold that was asked for while
        // poll() waited (or while it returned) keeps the bytes on the line from then on. A read
        // stops at the byte count that holds input by itself, so what follows stays on the line.
        auto take = [&](int fd, bool socket) -> ssize_t {
            std::lock_guard<std::mutex> l(s.m);
            if (s.hold) {
                errno = EAGAIN;
                return -1;
            }
            size_t room = buf.size();
            // E.g. holdAfterBytes 100 with 90 received: at most 10 bytes are read.
            if (s.holdAfterBytes > s.bytes) room = std::min(room, s.holdAfterBytes - s.bytes);
            return socket ? ::recv(fd, buf.data(), room, MSG_DONTWAIT) : ::read(fd, buf.data(), room);
        };
        if (ptyIndex >= 0 && (fds[ptyIndex].revents & POLLIN)) {
            ssize_t n = take(fds[ptyIndex].fd, false);
            if (n > 0) onBytes(Source::Pty, 0, buf.data(), static_cast<size_t>(n));
        }
        if (listenIndex >= 0 && (fds[listenIndex].revents & POLLIN)) {
            int fd = ::accept4(fds[listenIndex].fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> l(s.m);
                // Applied per accepted socket, since the listener gets the value only when
                // SetTcpReceiveBuffer found it bound.
                if (s.tcpReceiveBuffer > 0)
                    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &s.tcpReceiveBuffer, sizeof s.tcpReceiveBuffer);
                Conn c;
                c.fd = fd;
                c.source = Source::Tcp;
                c.id = s.nextConnId++;
                s.tcp.push_back(std::move(c));
                ++s.connections;
                s.cv.notify_all();
            }
        }
        if (udpIndex >= 0 && (fds[udpIndex].revents & POLLIN)) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            // Read and queue the answers under the lock, so that a waiter never sees a question
            // that has left the socket but whose answers are not yet queued.
            std::lock_guard<std::mutex> l(s.m);
            ssize_t n = ::recvfrom(fds[udpIndex].fd, buf.data(), buf.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &len);
            if (n >= 0) {
                std::string q(buf.data(), static_cast<size_t>(n));
                s.questions.push_back(q);
                // Only a datagram equal to kSearchQuestion is answered; others are just recorded.
                if (q == kSearchQuestion) {
                    // All answers to one question are due at the same time.
                    int64_t due = s.Now() + s.searchDelayMs;
                    for (auto& d : s.SearchReplies()) s.udpOut.push_back({due, from, std::move(d)});
                }
                s.cv.notify_all();
            }
        }
        for (size_t i = 0; i < who.size(); ++i) {
            // The TCP entries are the last who.size() entries of fds.
            const pollfd& p = fds[fds.size() - who.size() + i];
            // Skips connections not polled for input because of a hold and ones with no event;
            // POLLHUP and POLLERR lead to a read, so a closed connection is noticed.
            if (!(p.events & POLLIN) || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = take(p.fd, true);
            if (n > 0) {
                onBytes(Source::Tcp, who[i].second, buf.data(), static_cast<size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                std::lock_guard<std::mutex> l(s.m);
                for (auto& c : s.tcp)
                    if (c.id == who[i].second) c.dropRequested = true;
            }
        }

        std::lock_guard<std::mutex> l(s.m);
        int64_t now = s.Now();
        if (s.pty.fd >= 0) flush(s.pty, now);
        for (auto& c : s.tcp)
            if (!c.dropRequested) flush(c, now);
        // Datagrams leave in queue order; EAGAIN keeps the front for the next pass, and any other
        // failure drops it.
        while (s.udpFd >= 0 && !s.udpOut.empty() && s.udpOut.front().dueMs <= now) {
            auto& d = s.udpOut.front();
            ssize_t w = ::sendto(s.udpFd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&d.to), sizeof d.to);
            if (w < 0 && errno == EAGAIN) break;
            s.udpOut.pop_front();
        }
        // Cleared only after the writes, so Delivered sees each pass as a whole.
        s.working = false;
        s.cv.notify_all();
    }
    std::lock_guard<std::mutex> l(s.m);
    // Cleared and notified once more after the loop ends, so waiters re-check.
    s.working = false;
    s.cv.notify_all();
}

}  // namespace testsupport
