#include "printer/VorlaPrinter.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/PortDevice.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kChunkSize = 2048;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}  // namespace

VorlaPrinter::VorlaPrinter() = default;
VorlaPrinter::~VorlaPrinter() = default;

int VorlaPrinter::OpenPortByNumber(int8_t number) {
    if (RecordAsCurrent) {
        WithLastConnection([&](LastConnectionRecord& r) {
            r.Kind = 1;
            r.PortNumber = number;
        });
        switch (number) {
        case 0: PortType = "LPT"; PortText = "LPT1"; break;
        case 5: PortType = "LPT"; PortText = "LPT2"; break;
        case 1: case 2: case 3: case 4:
            PortType = "COM";
            PortText = "COM" + std::to_string(number);
            break;
        case 6: PortType = "USB"; PortText = "USB"; break;
        default: PortType.clear(); PortText.clear();
        }
    }
    return Port.OpenByNumber(std::to_string(static_cast<int>(number))) ? 1 : 0;
}

int VorlaPrinter::OpenPortByName(const std::string& name) {
    if (RecordAsCurrent) {
        WithLastConnection([&](LastConnectionRecord& r) {
            r.Kind = 2;
            r.Name = name;
        });
    }
    if (!Contains(name, "COM")) {
        if (RecordAsCurrent) {
            PortType = "Driver";
            PortText = name;
        }
        return Port.OpenDriver(name) ? 1 : 0;
    }
    if (RecordAsCurrent) {
        PortType = "COM";
        PortText = name;
    }
    // "COM5 (USB)" opens COM5: cut at the first non-digit from the fourth character on.
    std::string cut = name;
    for (size_t i = 3; i < name.size(); ++i) {
        if (!IsNumeric(std::string(1, name[i]))) {
            cut = name.substr(0, i);
            break;
        }
    }
    return Port.Open(cut) ? 1 : 0;
}

int VorlaPrinter::OpenNetworkPort(const std::string& ipAddress, int port) {
    if (RecordAsCurrent) {
        WithLastConnection([&](LastConnectionRecord& r) {
            r.Kind = 3;
            r.IpAddress = ipAddress;
            r.NetPort = port;
        });
        PortType = "Network";
        PortText = ipAddress + " : " + std::to_string(port);
    }
    return Port.OpenTcp(ipAddress, std::to_string(port)) ? 1 : 0;
}

int VorlaPrinter::OpenUsbPort(const std::string& usbText) {
    if (RecordAsCurrent) {
        WithLastConnection([&](LastConnectionRecord& r) {
            r.Kind = 4;
            r.Name = usbText;
        });
        PortType = "USB";
        PortText = usbText;
    }
    return Port.Open(usbText) ? 1 : 0;
}

int VorlaPrinter::SetBaudRate(int baud) {
    if (RecordAsCurrent) WithLastConnection([&](LastConnectionRecord& r) { r.BaudRate = baud; });
    return Port.SetBaudRate(baud) ? 1 : 0;
}

int VorlaPrinter::ReopenLastPort() {
    // An exchange the user has left opens nothing more.
    if (Port.Leaving()) return 0;
    const LastConnectionRecord last = GetLastConnection();
    switch (last.Kind) {
    case 1: {
        int result = OpenPortByNumber(last.PortNumber);
        if (last.PortNumber >= 1 && last.PortNumber <= 4) SetBaudRate(last.BaudRate);
        return result;
    }
    case 2: {
        int result = OpenPortByName(last.Name);
        if (Contains(last.Name, "COM")) SetBaudRate(last.BaudRate);
        return result;
    }
    case 3: return OpenNetworkPort(last.IpAddress, last.NetPort);
    case 4: return OpenUsbPort(last.Name);
    default: return 0;
    }
}

void VorlaPrinter::ClosePort() { Port.Close(); }

int VorlaPrinter::SendCommand(const std::string& command) {
    int result = Port.WriteLine(command);
    // USB printers need a moment after the configuration request before they answer.
    if (GetLastConnection().PortNumber == 6 && Contains(ToUpperText(command), "XGET,CONFIG"))
        platform::SleepMs(100);
    return result;
}

int VorlaPrinter::SendByte(uint8_t byte) {
    SendByteBuffer = byte;
    return Port.Write(reinterpret_cast<const char*>(&SendByteBuffer), 1);
}

int VorlaPrinter::SendData(const char* bytes, int length) { return Port.Write(bytes, length); }

std::string VorlaPrinter::ReadChunk() {
    char buffer[kChunkSize + 1];
    std::memset(buffer, 0, sizeof buffer);
    int count = Port.Read(buffer, kChunkSize);
    if (count <= 0) return {};
    return std::string(buffer, ::strnlen(buffer, static_cast<size_t>(count)));
}

namespace {
// The idle timer's tick: due when it has run for its interval.
void TickReadTimer(VorlaPrinter& p) {
    if (p.ReadTimerEnabled && platform::NowMs() - p.ReadTimerStartMs >= p.ReadTimerIntervalMs)
        p.OnReadTimeout();
}

void StartReadTimer(VorlaPrinter& p) {
    p.ReadTimerEnabled = false;
    p.ReadTimedOut = false;
    p.ReadTimerStartMs = platform::NowMs();
    p.ReadTimerEnabled = true;
}

// One chunk for ReadUntil. Reads of whole chunks on device files wait up to 0.9 s for data;
// here the wait on the device is kept short so the read pumps events often on every port.
std::string ReadChunkSoon(VorlaPrinter& p) {
    KVweb& port = p.Port;
    const bool longWait = port.Kind == 0 && port.Handle && !(port.IsSerial == 1 && port.ByteReadMode == 1);
    if (longWait && port.Handle->Wait(platform::WaitReadable, 10) == 0) return {};
    return p.ReadChunk();
}

// Watches a growing reply for the end of the marker's line: true when a CR has arrived after
// the marker's first occurrence and one more character followed it. Each call looks only at
// what arrived since the last one, so a long reply costs no more than its length.
class MarkerLineWatch {
public:
    explicit MarkerLineWatch(const std::string& marker) : marker_(marker) {}

    bool Ended(const std::string& text) {
        if (marker_.empty()) return false;
        if (markerAt_ == std::string::npos) {
            markerAt_ = text.find(marker_, searchFrom_);
            // A marker cut by the end of the text may still be completed by the next bytes.
            if (markerAt_ == std::string::npos) {
                searchFrom_ = text.size() >= marker_.size() ? text.size() - marker_.size() + 1 : 0;
                return false;
            }
            crFrom_ = markerAt_ + marker_.size();
        }
        // The last character does not count: one more must follow the CR.
        if (text.size() <= crFrom_ + 1) return false;
        const size_t end = text.size() - 1;
        const bool found = text.find('\r', crFrom_) < end;
        crFrom_ = end;
        return found;
    }

private:
    const std::string& marker_;
    size_t markerAt_ = std::string::npos;
    size_t searchFrom_ = 0;
    size_t crFrom_ = 0;
};
}  // namespace

std::string VorlaPrinter::ReadUntil(int idleTimeoutMs, const std::string& marker, ReplyKind kind) {
    if (idleTimeoutMs < 0) idleTimeoutMs = 2000;
    ReadTimerIntervalMs = idleTimeoutMs;
    StartReadTimer(*this);
    SetByteReadMode(true);
    const ReplyBounds bounds(kind, ByteModeReadRate(), idleTimeoutMs);

    std::string collected;
    MarkerLineWatch watch(marker);
    for (unsigned pass = 1;; ++pass) {
        if (pass % 16 == 0) {
            platform::ProcessEvents();
            platform::SleepMs(5);
        }
        platform::ProcessEvents();
        TickReadTimer(*this);
        if (Port.Stopping()) break;

        std::string chunk = ReadChunkSoon(*this);
        if (!chunk.empty()) {
            collected += chunk;
            if (watch.Ended(collected)) break;
            ReadTimerIntervalMs = idleTimeoutMs;
            StartReadTimer(*this);
        }
        TickReadTimer(*this);
        if (ReadTimedOut || bounds.Reached(collected.size())) break;
    }
    ReadTimerEnabled = false;
    SetByteReadMode(false);
    return collected;
}

namespace {
// A read that ends after three empty reads waits this long before its reply at most.
constexpr int kThreeEmptyReadsMs = 3 * 900;
}  // namespace

std::string VorlaPrinter::ReadAll(ReplyKind kind) {
    const ReplyBounds bounds(kind, Port.LineBytesPerSecond(), kThreeEmptyReadsMs);
    std::string text;
    for (int empty = 0; empty < 3 && !bounds.Reached(text.size()) && !Port.Stopping();) {
        std::string chunk = ReadChunk();
        if (chunk.empty()) {
            ++empty;
        } else {
            empty = 0;
            text += chunk;
        }
    }
    return text;
}

std::string VorlaPrinter::ReadUntilIdle(ReplyKind kind) {
    const ReplyBounds bounds(kind, Port.LineBytesPerSecond(), kThreeEmptyReadsMs);
    std::string text;
    for (int empty = 0; empty < 3 && !bounds.Reached(text.size()) && !Port.Stopping();) {
        std::string chunk = ReadChunk();
        if (!chunk.empty()) {
            text += chunk;
            continue;
        }
        if (!text.empty()) break;
        ++empty;
    }
    return text;
}

std::string VorlaPrinter::ReadReply() {
    std::string chunk = ReadChunk();
    if (chunk.empty()) chunk = ReadChunk();
    return chunk;
}

int VorlaPrinter::ReadRaw(char* buffer, int size) {
    int count = Port.Read(buffer, size);
    if (count <= 0) {
        count = 0;
        if (size >= 0) buffer[0] = '\0';
    }
    return count;
}

std::string VorlaPrinter::GetPortType() const { return PortType; }

std::string VorlaPrinter::GetPortDescription() const {
    if (PortType == "COM") return PortText + " : " + std::to_string(GetLastConnection().BaudRate);
    return PortText;
}

void VorlaPrinter::SetByteReadMode(bool on) { Port.SetByteReadMode(on); }

long VorlaPrinter::ByteModeReadRate() const {
    // On a serial line a read takes one byte a pass and rests 5 ms every 16 passes.
    constexpr long kByteReadPace = 16 * 1000 / 5;
    const long rate = Port.LineBytesPerSecond();
    return Port.IsSerial == 1 ? std::min(rate, kByteReadPace) : rate;
}

bool VorlaPrinter::IsNumeric(const std::string& oneChar) {
    if (oneChar.empty()) return false;
    for (char c : oneChar)
        if (c < '0' || c > '9') return false;
    return true;
}

void VorlaPrinter::OnReadTimeout() {
    ReadTimerEnabled = false;
    ReadTimedOut = true;
}
