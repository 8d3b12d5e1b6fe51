#include "printer/TCom.h"

#include "platform/Asker.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/PortDevice.h"
#include "platform/Sockets.h"
#include "platform/Spooler.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_lastOpenedMutex;
std::string g_lastOpenedDevice;

// A serial port name fits the device name buffer of the port layer ("\\.\" + name + NUL in 20).
constexpr size_t kMaxSerialNameLength = 15;

}  // namespace

std::string GetLastOpenedDevice() {
    std::lock_guard<std::mutex> lock(g_lastOpenedMutex);
    return g_lastOpenedDevice;
}

void SetLastOpenedDevice(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_lastOpenedMutex);
    g_lastOpenedDevice = name;
}

TCom::TCom() = default;

TCom::~TCom() {
    if (Kind == 2) Socket.Disconnect();
    Close();
}

bool TCom::OpenByName(const std::string& name) {
    FirstWriteSinceOpen = true;
    Close();
    SetLastOpenedDevice(name);
    Kind = 0;
    LineBaud = 0;
    const bool serial = !name.empty() && name[0] == 'C';
    IsSerial = serial ? 1 : 0;
    if (serial && name.size() > kMaxSerialNameLength) return false;
    Handle = platform::OpenPortDevice(name);
    if (!Handle) return false;
    if (serial) SetBaudRate(9600);   // a failed set-up is not reported by the open
    return true;
}

bool TCom::OpenByNumber(int number) {
    Kind = 0;
    std::string name;
    if (number == 0) {
        name = "LPT1";
    } else if (number == 5) {
        name = "LPT2";
    } else if ((number >= 1 && number <= 4) || (number >= 7 && number <= 9)) {
        name = "COM" + std::to_string(number);
    } else if (number == 6) {
        // The first present USB printer interface.
        UsbInterfaceCount = CountUsbInterfaceKeys();
        const std::vector<std::string> instances = ListUsbPrintInstances();
        for (int i = 0; i < UsbInterfaceCount && name.empty(); ++i) {
            std::string path;
            if (!GetUsbInterfacePath(path, i)) continue;
            if (IsPresentUsbInterface(path, instances) && MatchesUsbPrintInstance(path)) name = path;
        }
        if (name.empty()) return false;
    } else {
        return false;
    }
    return OpenByName(name);
}

bool TCom::OpenDriver(const std::string& printerName) {
    uint32_t job = 0;
    std::unique_ptr<platform::SpoolerJob> opened = platform::OpenSpoolerJob(printerName, "Vorla", job);
    if (!opened) return false;
    if (job == 0) {
        opened->End();
        return false;
    }
    if (Spool) Spool->End();
    Spool = std::move(opened);
    JobId = job;
    Kind = 1;
    return true;
}

bool TCom::SetBaudRate(int baud) {
    if (!Handle) return false;
    if (!Handle->SetSerialLine(baud)) return false;
    LineBaud = baud;
    return true;
}

long TCom::LineBytesPerSecond() const {
    constexpr long kFastestLine = 115200 / 10;
    if (Kind == 0 && IsSerial == 1 && LineBaud > 0) return std::max<long>(1, LineBaud / 10);
    return kFastestLine;
}

namespace {

// "LPT1" gets a short pause before its pending write is waited on.
void PauseForParallelPort() {
    if (GetLastOpenedDevice() == "LPT1")
        for (int i = 0; i < 5; ++i) platform::SleepMs(10);
}

// Waits of a stalled write are taken in slices so a stop request is seen within one slice.
constexpr int kStopSliceMs = 100;
// An empty read never comes back sooner than this: a read loop on a line that hung up, a
// closed peer or a port that never opened keeps the pace of an idle read instead of spinning.
constexpr int kEmptyReadPaceMs = 10;
// Bounds of one read of a file-kind port: about 0.9 s for a chunk, 10 ms for one byte.
constexpr int kChunkReadBoundMs = 30 * 30;
constexpr int kByteReadBoundMs = 10 * 1;
// A serial chunk read goes on taking bytes until the line has been quiet this long.
constexpr int kSerialReadIntervalMs = 200;
// Longest wait of a read between two event passes while the window may leave the search.
constexpr int kPumpSliceMs = 50;

bool StopAsked(const std::atomic<bool>* stop) { return stop && stop->load(); }

// One request of the file kind in flight: the bytes it covers and how many of them went.
struct WriteRequest {
    const char* bytes;
    long length;
    long done = 0;
    int lastError = 0;
};

enum class Attempt { Progress, NoProgress, DeviceError, Gone };

// One non-blocking write of what is left of the request.
Attempt WriteRest(platform::PortDevice& dev, WriteRequest& req) {
    platform::IoResult r = dev.Write(req.bytes + req.done, static_cast<size_t>(req.length - req.done));
    switch (r.Status) {
    case platform::IoStatus::Done:
        req.done += r.Count;
        return r.Count > 0 ? Attempt::Progress : Attempt::NoProgress;
    case platform::IoStatus::WouldBlock:
        req.lastError = r.Error;
        return Attempt::NoProgress;
    case platform::IoStatus::DeviceError:
        req.lastError = r.Error;
        return Attempt::DeviceError;
    default:
        return Attempt::Gone;
    }
}

enum class WaitEnd { Complete, TimedOut, Gone, Stopped };

// Keeps the request moving while the device takes bytes, for at most ms.
WaitEnd WaitForRequest(platform::PortDevice& dev, WriteRequest& req, int ms, const std::atomic<bool>* stop,
                       bool pump) {
    const int64_t deadline = platform::NowMs() + ms;
    for (;;) {
        if (req.done >= req.length) return WaitEnd::Complete;
        if (pump) platform::ProcessEvents();
        if (StopAsked(stop)) return WaitEnd::Stopped;
        const int64_t left = deadline - platform::NowMs();
        if (left <= 0) return WaitEnd::TimedOut;
        const int ready = dev.Wait(platform::WaitWritable, static_cast<int>(std::min<int64_t>(left, kStopSliceMs)));
        if (ready & platform::WaitHangup) return WaitEnd::Gone;
        if (!(ready & platform::WaitWritable)) continue;
        const Attempt a = WriteRest(dev, req);
        if (a == Attempt::Gone) return WaitEnd::Gone;
        if (a == Attempt::DeviceError) return WaitEnd::TimedOut;   // nothing to wait for
    }
}

// Sleeps ms in slices; false when a stop request ended the sleep early.
bool SleepUnlessStopped(int ms, const std::atomic<bool>* stop, bool pump) {
    for (int left = ms; left > 0; left -= kStopSliceMs) {
        if (pump) platform::ProcessEvents();
        if (StopAsked(stop)) return false;
        platform::SleepMs(std::min(left, kStopSliceMs));
    }
    return !StopAsked(stop);
}

// A TCP connection seen as a device for the write: sends that never block, and a wait for
// room in the socket, so a peer that stops reading stalls the write as a printer would.
class SocketSink : public platform::PortDevice {
public:
    explicit SocketSink(int fd) : fd_(fd) {}
    platform::IoResult Write(const void* data, size_t length) override {
        return platform::SocketSendNow(fd_, data, length);
    }
    platform::IoResult Read(void*, size_t) override { return {platform::IoStatus::Failed, 0, 0}; }
    int Wait(int, int ms) override { return platform::SocketWaitWritable(fd_, ms); }
    bool SetSerialLine(int) override { return false; }

private:
    int fd_;
};

}  // namespace

int TCom::WriteWithWaits(platform::PortDevice& dev, const char* bytes, int length) {
    WriteRequest req{bytes, length};
    Attempt first = WriteRest(dev, req);
    if (req.done == req.length) {
        FirstWriteSinceOpen = false;
        return static_cast<int>(req.done);
    }
    if (first == Attempt::Gone || first == Attempt::DeviceError) return 0;

    // Pending: the device did not take everything at once.
    PauseForParallelPort();
    for (;;) {
        WaitEnd end = WaitForRequest(dev, req, WriteWaitMs, StopRequest, PumpWhileWaiting);
        if (end == WaitEnd::Gone) return 0;
        if (end == WaitEnd::Complete || end == WaitEnd::Stopped) break;

        // Room the device had all along but did not report as writable (a socket reports room
        // only once a third of its buffer is free) is taken now, so it does not count as
        // progress of the pause that follows.
        if (WriteRest(dev, req) == Attempt::Gone) return 0;
        if (req.done >= req.length) break;
        const long before = req.done;
        if (!SleepUnlessStopped(WriteWaitMs, StopRequest, PumpWhileWaiting)) break;
        if (WriteRest(dev, req) == Attempt::Gone) return 0;
        if (req.done >= req.length) break;
        if (req.done > before) continue;

        // No progress for a full cycle.
        if (FirstWriteSinceOpen) return 0;
        const std::string text = "LastError = " + std::to_string(req.lastError) +
                                 "\r\nContinue ? \r\n[Y] Continue \r\n[N] Stop";
        if (!platform::AskYesNo("IO Error (ERROR_IO_PENDING)", text)) {
            LeftByUser = true;
            break;
        }
        if (req.lastError != platform::ErrorDeviceIo()) continue;

        // The device reported an I/O error: send what has not gone yet as a new request.
        FirstWriteSinceOpen = false;
        req = WriteRequest{req.bytes + req.done, req.length - req.done};
        const Attempt again = WriteRest(dev, req);
        if (req.done == req.length) return static_cast<int>(req.done);
        if (again == Attempt::Gone || again == Attempt::DeviceError) return 0;
        PauseForParallelPort();
    }
    FirstWriteSinceOpen = false;
    return static_cast<int>(req.done);
}

void TCom::PumpNow() {
    if (!PumpWhileWaiting) return;
    const int64_t now = platform::NowMs();
    if (now - lastPumpMs_ < kPumpSliceMs && now >= lastPumpMs_) return;
    lastPumpMs_ = now;
    platform::ProcessEvents();
}

int TCom::Write(const char* bytes, int length) {
    // A long transfer on the main thread keeps the window answering; once the user has left
    // the exchange nothing more goes out.
    PumpNow();
    if (Leaving()) return 0;
    if (Kind == 1) {
        // Spooler: one write per byte, each tried twice; 1 when all went.
        if (!Spool) return 0;
        for (int i = 0; i < length; ++i) {
            bool ok = Spool->WriteBytes(bytes + i, 1) || Spool->WriteBytes(bytes + i, 1);
            SpoolerBytesWritten = ok ? 1 : 0;
            if (!ok) return 0;
        }
        return 1;
    }
    if (Kind == 2) {
        // Socket: 1 when every byte went. A peer that takes nothing stalls the send with the
        // waits and the question of a device write instead of blocking for ever.
        if (!Socket.IsConnected()) return 0;
        if (length < 1) return 1;
        SocketSink sink(Socket.TcpSocket);
        return WriteWithWaits(sink, bytes, length) == length ? 1 : 0;
    }

    if (!Handle || length <= 0) return 0;
    return WriteWithWaits(*Handle, bytes, length);
}

bool TCom::Read(char* buffer, int size, int& count) {
    count = 0;
    const int64_t start = platform::NowMs();
    bool ok = false;
    if (Kind == 1) {
        if (Spool && size > 0) {
            long n = Spool->ReadBytes(buffer, static_cast<size_t>(size));
            count = n > 0 ? static_cast<int>(n) : 0;
            ok = count > 0;
        }
    } else if (Kind == 2) {
        int n = 0;
        ok = Socket.Receive(buffer, size, n);
        count = ok && n > 0 ? n : 0;
        ok = ok && count > 0;
    } else {
        ok = ReadDevice(buffer, size, count);
    }
    if (!ok) {
        const int64_t spent = platform::NowMs() - start;
        if (spent < kEmptyReadPaceMs) platform::SleepMs(static_cast<int>(kEmptyReadPaceMs - spent));
    }
    return ok;
}

bool TCom::ReadDevice(char* buffer, int size, int& count) {
    if (!Handle || size <= 0) return false;
    platform::PortDevice& dev = *Handle;
    const bool byteMode = IsSerial == 1 && ByteReadMode == 1;
    // A serial line delivers a reply over time: after the first byte the read goes on taking
    // bytes until the line is quiet for the read interval, the buffer is full or the read's
    // bound is reached. Other devices hand over what they have.
    const bool gather = IsSerial == 1 && !byteMode;
    const size_t want = byteMode ? 1 : static_cast<size_t>(size);
    const int64_t bound = platform::NowMs() + (byteMode ? kByteReadBoundMs : kChunkReadBoundMs);
    size_t got = 0;
    int64_t lastByte = 0;
    for (;;) {
        platform::IoResult r = dev.Read(buffer + got, want - got);
        if (r.Status == platform::IoStatus::Done && r.Count > 0) {
            got += static_cast<size_t>(r.Count);
            lastByte = platform::NowMs();
            if (!gather || got >= want) break;
            continue;
        }
        // End of file, a hang-up or a failure: what arrived before it is kept.
        if (r.Status != platform::IoStatus::WouldBlock) break;
        const int64_t until = got > 0 ? std::min(lastByte + kSerialReadIntervalMs, bound) : bound;
        const int64_t left = until - platform::NowMs();
        if (left <= 0) break;
        int slice = static_cast<int>(left);
        if (PumpWhileWaiting) {
            // The window handles its events between slices; leaving the search ends the read.
            platform::ProcessEvents();
            if (Stopping()) break;
            slice = std::min(slice, kPumpSliceMs);
        }
        const int ready = dev.Wait(platform::WaitReadable, slice);
        if (ready & platform::WaitReadable) continue;
        if (ready & platform::WaitHangup) break;
    }
    count = static_cast<int>(got);
    buffer[count] = '\0';
    return count > 0;
}

void TCom::Close() {
    // Whatever the kind says, nothing this object holds stays open.
    if (Spool) {
        Spool->End();
        Spool.reset();
    }
    Socket.Disconnect();
    // An exchange the user left (Stop, or Stop at the stalled-write question) closes at once,
    // throwing away what the line still holds.
    std::atomic<bool> leftAtQuestion{LeftByUser};
    LeftByUser = false;
    platform::ClosePortDevice(Handle, leftAtQuestion ? &leftAtQuestion : StopRequest, PumpWhileWaiting);
}
