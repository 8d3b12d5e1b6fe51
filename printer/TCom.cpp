#include "printer/TCom.h"

#include "platform/Asker.h"
#include "platform/Clock.h"
#include "platform/PortDevice.h"
#include "platform/Spooler.h"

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
    return Handle->SetSerialLine(baud);
}

namespace {

// "LPT1" gets a short pause before its pending write is waited on.
void PauseForParallelPort() {
    if (GetLastOpenedDevice() == "LPT1")
        for (int i = 0; i < 5; ++i) platform::SleepMs(10);
}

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

enum class WaitEnd { Complete, TimedOut, Gone };

// Keeps the request moving while the device takes bytes, for at most ms.
WaitEnd WaitForRequest(platform::PortDevice& dev, WriteRequest& req, int ms) {
    const int64_t deadline = platform::NowMs() + ms;
    for (;;) {
        if (req.done >= req.length) return WaitEnd::Complete;
        const int64_t left = deadline - platform::NowMs();
        if (left <= 0) return WaitEnd::TimedOut;
        const int ready = dev.Wait(platform::WaitWritable, static_cast<int>(left));
        if (ready & platform::WaitHangup) return WaitEnd::Gone;
        if (!(ready & platform::WaitWritable)) continue;
        const Attempt a = WriteRest(dev, req);
        if (a == Attempt::Gone) return WaitEnd::Gone;
        if (a == Attempt::DeviceError) return WaitEnd::TimedOut;   // nothing to wait for
    }
}

}  // namespace

int TCom::Write(const char* bytes, int length) {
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
    if (Kind == 2) return Socket.Send(bytes, length) ? 1 : 0;

    if (!Handle || length <= 0) return 0;
    platform::PortDevice& dev = *Handle;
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
        WaitEnd end = WaitForRequest(dev, req, WriteWaitMs);
        if (end == WaitEnd::Gone) return 0;
        if (end == WaitEnd::Complete) break;

        const long before = req.done;
        for (int i = 0; i < 10; ++i) platform::SleepMs(WriteWaitMs / 10);
        if (WriteRest(dev, req) == Attempt::Gone) return 0;
        if (req.done >= req.length) break;
        if (req.done > before) continue;

        // No progress for a full cycle.
        if (FirstWriteSinceOpen) return 0;
        const std::string text = "LastError = " + std::to_string(req.lastError) +
                                 "\r\nContinue ? \r\n[Y] Continue \r\n[N] Stop";
        if (!platform::AskYesNo("IO Error (ERROR_IO_PENDING)", text)) break;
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

bool TCom::Read(char* buffer, int size, int& count) {
    count = 0;
    if (Kind == 1) {
        if (!Spool || size <= 0) return false;
        long n = Spool->ReadBytes(buffer, static_cast<size_t>(size));
        count = n > 0 ? static_cast<int>(n) : 0;
        return count > 0;
    }
    if (Kind == 2) {
        int n = 0;
        bool ok = Socket.Receive(buffer, size, n);
        count = ok && n > 0 ? n : 0;
        return ok && count > 0;
    }

    if (!Handle || size <= 0) return false;
    platform::PortDevice& dev = *Handle;
    // Byte mode takes one byte within about 10 ms; otherwise a chunk within about 0.9 s.
    const bool byteMode = IsSerial == 1 && ByteReadMode == 1;
    const size_t want = byteMode ? 1 : static_cast<size_t>(size);
    const int64_t deadline = platform::NowMs() + (byteMode ? 10 * 1 : 30 * 30);
    for (;;) {
        platform::IoResult r = dev.Read(buffer, want);
        if (r.Status == platform::IoStatus::Done) {
            count = static_cast<int>(r.Count);
            buffer[count] = '\0';
            return count > 0;
        }
        if (r.Status != platform::IoStatus::WouldBlock) return false;
        const int64_t left = deadline - platform::NowMs();
        if (left <= 0) return false;
        const int ready = dev.Wait(platform::WaitReadable, static_cast<int>(left));
        if (ready & platform::WaitHangup) return false;
        if (!(ready & platform::WaitReadable) && platform::NowMs() >= deadline) return false;
    }
}

void TCom::Close() {
    if (Spool) {
        Spool->End();
        Spool.reset();
    }
    if (Kind == 2) Socket.Disconnect();
    Handle.reset();
}
