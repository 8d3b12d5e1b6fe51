#pragma once
// An open printer device: a serial port, a parallel port or a USB printer class device, held
// as a non-blocking descriptor. Every call returns at once; waits go through Wait(), which is
// bounded and built on platform::PollFd so tests can replace the clock. Tests may install
// their own opener and hand out scripted devices instead of real ones.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class IoStatus {
    Done,         // Count bytes moved (a read may move 0: end of file)
    WouldBlock,   // nothing could be moved now; wait and try again
    DeviceError,  // the device is present but failed the request (EIO without a hang-up)
    Gone,         // the device vanished (unplugged, hung up); every later call fails too
    Failed,       // any other error
};

struct IoResult {
    IoStatus Status = IoStatus::Failed;
    long Count = 0;
    int Error = 0;   // errno of a failed call, 0 otherwise
};

// Flags of Wait(): the condition asked for, and what held when it returned.
enum : int { WaitReadable = 1, WaitWritable = 2, WaitHangup = 4 };

// Error numbers the port layer reports (Linux errno values).
int ErrorWouldBlock();    // EAGAIN
int ErrorDeviceIo();      // EIO
int ErrorDeviceGone();    // ENODEV

class OutputQueue;

class PortDevice {
public:
    virtual ~PortDevice() = default;
    // One write() of the bytes; a short count means the rest did not fit yet.
    virtual IoResult Write(const void* data, size_t length) = 0;
    // One read() of at most size bytes.
    virtual IoResult Read(void* buffer, size_t size) = 0;
    // Waits at most ms for the wanted condition (WaitReadable or WaitWritable). Returns the
    // flags that hold, WaitHangup when the device is gone, 0 on time-out.
    virtual int Wait(int wanted, int ms) = 0;
    // Serial line: baud, 8 data bits, no parity, one stop bit, RTS/CTS flow control, no
    // XON/XOFF, raw mode, receiver on, modem lines ignored, DTR on. False when the device is
    // not a serial line or refuses the settings.
    virtual bool SetSerialLine(int baud) = 0;
    // What the line still holds for output, looked at when it closes; null when the device
    // keeps nothing back (ClosePortDevice then just closes it).
    virtual OutputQueue* Output() { return nullptr; }
};

// What a closing line still holds for output. Closing a serial line that cannot send (RTS/CTS
// flow control with CTS low: nothing attached, printer off) would wait the kernel's closing
// wait, 30 s by default; the close lets the queue drain while it moves and discards the rest.
class OutputQueue {
public:
    virtual ~OutputQueue() = default;
    virtual long Queued() = 0;    // bytes not yet sent; 0 when none or not known
    virtual void Discard() = 0;   // throws away what is still queued
    // Bytes the writes handed to the line since it was opened (sent or still queued).
    virtual long WrittenSinceOpen() { return 0; }
};

// How long a closing line that has sent nothing since its open may go without sending a byte
// before its output is discarded: the serial write time-outs for one byte (100 ms per byte
// plus 200 ms). So a search moves on past a port where nothing listens.
constexpr int kCloseNoProgressMs = 300;
// A line that has sent bytes since its open is a printer that takes data and may hold off for
// a while (flow control while it writes its flash): its queued output gets the stalled-write
// wait of a write (a 10 s wait and ten 1 s pauses without movement) before it is discarded.
constexpr int kCloseStalledWriteMs = 20000;

// Waits (on the platform clock) while the queue shrinks; once it has not moved for
// noProgressMs the rest is discarded. A set `leave` (the user left the exchange: Stop, Cancel,
// a closing window) discards at once, also when it is set during the wait, and whatever size
// the queue reports (a line may hold bytes it does not report). With pumpEvents the window
// handles its events between looks, so a close request reaches `leave`. Returns true when the
// queue was discarded.
bool DrainOrDiscard(OutputQueue& queue, int noProgressMs = kCloseNoProgressMs,
                    const std::atomic<bool>* leave = nullptr, bool pumpEvents = false);
// The wait of a closing line: the stalled-write wait when the line has sent bytes since its
// open (more was written than is still queued), the short one otherwise; none once `leave`
// is set.
bool DrainOnClose(OutputQueue& queue, const std::atomic<bool>* leave = nullptr, bool pumpEvents = false);
// Closes a device (resets the pointer) after the wait of a closing line for its output. The
// wait keeps the tail of an exchange that ended by itself (a completed transfer); an exchange
// the user left (`leave` set before or during the wait) is closed discarding what is queued.
void ClosePortDevice(std::unique_ptr<PortDevice>& device, const std::atomic<bool>* leave = nullptr,
                     bool pumpEvents = false);

// Opens a port by its Windows-shaped name ("COM3", "LPT1", a USB interface path) through the
// installed opener; null when the name maps to no device or the device cannot be opened.
std::unique_ptr<PortDevice> OpenPortDevice(const std::string& name);

// The default opener: maps the name through the port name tables (ResolveDeviceName) and
// opens that device node read/write, non-blocking, without making it the controlling tty.
std::unique_ptr<PortDevice> OpenDeviceNode(const std::string& name);

// Installs an opener (tests); an empty function restores the default. Returns the previous.
using PortOpener = std::function<std::unique_ptr<PortDevice>(const std::string& name)>;
PortOpener SetPortOpener(PortOpener opener);

}  // namespace platform
