/*
 * Opens a device node as a non-blocking descriptor wrapped in FdPortDevice, which retries calls a
 * signal interrupts and sorts errno into IoStatus through Classify. For a tty, the output queue
 * reports the bytes still in the kernel's queue and the bytes written since open. Closing waits
 * through DrainOnClose and DrainOrDiscard for that queue to empty, then discards what is left
 * after a stretch with no progress. Output hands the queue out only once, so a device that
 * ClosePortDevice drained is not drained again by its destructor. OpenPortDevice uses a
 * replaceable opener held under a mutex, else OpenDeviceNode.
 */
#include "platform/PortDevice.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/PortNames.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

// The errno codes that Classify and Read store in IoResult.Error for these cases.
int ErrorWouldBlock() { return EAGAIN; }
int ErrorDeviceIo() { return EIO; }
int ErrorDeviceGone() { return ENODEV; }

namespace {

// Exact match only: a rate missing from the table, such as 14400, gives B0, which SetSerialLine
// refuses.
speed_t BaudConstant(int baud) {
    struct Entry { int baud; speed_t constant; };
    static constexpr Entry kTable[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
        {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
        {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
        {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
        {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& e : kTable)
        if (e.baud == baud) return e.constant;
    return B0;
}

// A zero-timeout poll: true only when hang-up, error or an invalid descriptor is reported right
// now; a failing poll counts as not hung up.
bool HungUp(int fd) {
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Sorts a failed call's errno into what the transport acts on.
IoResult Classify(int fd, int err) {
    IoResult r;
    r.Error = err;
    switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        r.Status = IoStatus::WouldBlock;
        break;
    case ENODEV: case ENXIO: case EPIPE: case ESHUTDOWN: case EBADF:
        r.Status = IoStatus::Gone;
        break;
    // EIO counts as Gone only when poll confirms the hang-up, otherwise as DeviceError.
    case EIO:
        r.Status = HungUp(fd) ? IoStatus::Gone : IoStatus::DeviceError;
        break;
    default:
        r.Status = IoStatus::Failed;
    }
    return r;
}

class TtyOutputQueue : public OutputQueue {
public:
    explicit TtyOutputQueue(int fd) : fd_(fd) {}
    long Queued() override {
        int n = 0;
        // A failing ioctl or a zero count reads as 0, which DrainOrDiscard takes as nothing left
        // to wait for.
        return ::ioctl(fd_, TIOCOUTQ, &n) == 0 && n > 0 ? n : 0;
    }
    void Discard() override { ::tcflush(fd_, TCOFLUSH); }
    long WrittenSinceOpen() override { return written; }
    // Bytes write accepted since open; DrainOnClose compares them with Queued to tell whether
    // anything has left the queue.
    long written = 0;

private:
    int fd_;
};

class FdPortDevice : public PortDevice {
public:
    explicit FdPortDevice(int fd) : fd_(fd), queue_(fd) {}
    ~FdPortDevice() override {
        if (Output()) DrainOnClose(queue_);
        ::close(fd_);
    }

    OutputQueue* Output() override {
        // A non-tty has no queue to wait on.
        if (drained_ || !::isatty(fd_)) return nullptr;
        drained_ = true;   // the closing wait is taken once
        return &queue_;
    }

    IoResult Write(const void* data, size_t length) override {
        for (;;) {
            ssize_t n = ::write(fd_, data, length);
            if (n > 0) queue_.written += static_cast<long>(n);
            if (n >= 0) return {IoStatus::Done, static_cast<long>(n), 0};
            if (errno != EINTR) return Classify(fd_, errno);
        }
    }

    IoResult Read(void* buffer, size_t size) override {
        for (;;) {
            ssize_t n = ::read(fd_, buffer, size);
            // End of file on a line that hung up (the far end of a tty went away).
            if (n == 0 && size > 0 && HungUp(fd_)) return {IoStatus::Gone, 0, EIO};
            if (n >= 0) return {IoStatus::Done, static_cast<long>(n), 0};
            if (errno != EINTR) return Classify(fd_, errno);
        }
    }

    int Wait(int wanted, int ms) override {
        short events = (wanted & WaitWritable) ? POLLOUT : POLLIN;
        // A negative wait becomes a single zero-timeout poll. A poll that returns without events
        // is repeated for the time left: with ms = 100 and a return after 40, it polls again for
        // about 60. Hang-up is checked before readiness.
        int64_t deadline = NowMs() + (ms < 0 ? 0 : ms);
        for (;;) {
            int64_t left = deadline - NowMs();
            int rev = PollFd(fd_, events, left > 0 ? static_cast<int>(left) : 0);
            if (rev & (POLLHUP | POLLERR | POLLNVAL)) return WaitHangup;
            if (rev & POLLIN) return WaitReadable;
            if (rev & POLLOUT) return WaitWritable;
            if (NowMs() >= deadline) return 0;
        }
    }

    bool SetSerialLine(int baud) override {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) return false;
        speed_t speed = BaudConstant(baud);
        // An unknown rate is refused before any attribute is changed.
        if (speed == B0) return false;
        ::cfmakeraw(&t);
        // 8 data bits, no parity, one stop bit, RTS/CTS flow control, modem status lines ignored,
        // receiver on; XON/XOFF flow control off.
        t.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
        t.c_cflag |= CS8 | CRTSCTS | CLOCAL | CREAD;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
        if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
        // DTR on; lines without modem control (pseudo-terminals) do not have it.
        int dtr = TIOCM_DTR;
        (void)::ioctl(fd_, TIOCMBIS, &dtr);
        return true;
    }

private:
    int fd_;
    TtyOutputQueue queue_;
    bool drained_ = false;
};

constexpr int kDrainPollMs = 10;

std::mutex g_openerMutex;
PortOpener g_opener;

}  // namespace

bool DrainOnClose(OutputQueue& queue, const std::atomic<bool>* leave, bool pumpEvents) {
    // With 1000 written and 1000 queued nothing has moved, so the no-progress bound applies; with
    // 400 queued the stalled-write bound applies.
    const bool hasSent = queue.WrittenSinceOpen() > queue.Queued();
    return DrainOrDiscard(queue, hasSent ? kCloseStalledWriteMs : kCloseNoProgressMs, leave, pumpEvents);
}

void ClosePortDevice(std::unique_ptr<PortDevice>& device, const std::atomic<bool>* leave, bool pumpEvents) {
    if (!device) return;
    // Output marks the device drained, so the reset that follows does not wait a second time.
    if (OutputQueue* queue = device->Output()) DrainOnClose(*queue, leave, pumpEvents);
    device.reset();
}

bool DrainOrDiscard(OutputQueue& queue, int noProgressMs, const std::atomic<bool>* leave, bool pumpEvents) {
    const auto left = [leave] { return leave && leave->load(); };
    long queued = queue.Queued();
    int64_t lastMove = NowMs();
    while (queued > 0) {
        if (pumpEvents) ProcessEvents();
        // Every drop in the count restarts the no-progress timer, so a slow but moving line is
        // waited on for as long as it keeps moving.
        if (left() || NowMs() - lastMove >= noProgressMs) break;
        SleepMs(kDrainPollMs);
        const long now = queue.Queued();
        if (now < queued) lastMove = NowMs();
        queued = now;
    }
    // A line that was left is flushed whatever it reports: a pseudo-terminal reports nothing
    // queued while it still holds what was written.
    if (queued <= 0 && !left()) return false;
    queue.Discard();
    return true;
}

std::unique_ptr<PortDevice> OpenDeviceNode(const std::string& name) {
    std::string path = ResolveDeviceName(name);
    if (path.empty()) return nullptr;
    // O_NONBLOCK keeps the open and later I/O from waiting on modem lines; O_NOCTTY keeps the
    // device from becoming the process's controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<FdPortDevice>(fd);
}

std::unique_ptr<PortDevice> OpenPortDevice(const std::string& name) {
    PortOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        opener = g_opener;
    }
    // The copy lets the opener run without the mutex held.
    return opener ? opener(name) : OpenDeviceNode(name);
}

PortOpener SetPortOpener(PortOpener opener) {
    std::lock_guard<std::mutex> lock(g_openerMutex);
    // The previous opener is returned so the caller can put it back; an empty opener restores
    // opening device nodes directly.
    PortOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}

}  // namespace platform
