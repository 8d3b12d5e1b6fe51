#pragma once
// One connection to one printer: opens its port by number, name, network address or USB
// printer text, sends commands and data, and reads replies in the ways the pages need.
#include "printer/KVweb.h"
#include "printer/ReplyLimits.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The one record of the current printer, shared by all VorlaPrinter objects.
struct LastConnectionRecord {
    int32_t Kind = -1;         // -1 nothing opened yet, 1 by number, 2 by name, 3 network, 4 USB text
    int8_t PortNumber = 6;
    std::string Name;
    std::string IpAddress;
    int32_t NetPort = 9100;
    int32_t BaudRate = 9600;
};

// Process-wide access, guarded by a mutex so worker threads may touch it.
LastConnectionRecord GetLastConnection();
void SetLastConnection(const LastConnectionRecord& record);
// Runs fn on the record under the lock.
template <class Fn> auto WithLastConnection(Fn&& fn);
std::mutex& LastConnectionMutex();
LastConnectionRecord& LastConnectionUnlocked();

template <class Fn> auto WithLastConnection(Fn&& fn) {
    std::lock_guard<std::mutex> lock(LastConnectionMutex());
    return fn(LastConnectionUnlocked());
}

class VorlaPrinter {
public:
    VorlaPrinter();
    ~VorlaPrinter();
    VorlaPrinter(const VorlaPrinter&) = delete;
    VorlaPrinter& operator=(const VorlaPrinter&) = delete;

    int OpenPortByNumber(int8_t number);
    int OpenPortByName(const std::string& name);
    int OpenNetworkPort(const std::string& ipAddress, int port);
    int OpenUsbPort(const std::string& usbText);
    int SetBaudRate(int baud);
    int ReopenLastPort();
    void ClosePort();
    int SendCommand(const std::string& command);
    int SendByte(uint8_t byte);
    int SendData(const char* bytes, int length);
    std::string ReadChunk();
    // Every reply read ends also while bytes keep arriving: at the byte and time limits of its
    // kind (ReplyLimits.h), and at once when the port's stop request is set.
    std::string ReadUntil(int idleTimeoutMs, const std::string& marker,
                          ReplyKind kind = ReplyKind::Identification);
    std::string ReadAll(ReplyKind kind = ReplyKind::Identification);
    std::string ReadUntilIdle(ReplyKind kind = ReplyKind::Identification);
    std::string ReadReply();
    int ReadRaw(char* buffer, int size);
    std::string GetPortType() const;
    std::string GetPortDescription() const;
    void SetByteReadMode(bool on);
    // Bytes a second that reads in byte mode take in: the line's rate, and on a serial line at
    // most 16 bytes every 5 ms (a byte a read, with a rest every 16 reads).
    long ByteModeReadRate() const;
    static bool IsNumeric(const std::string& oneChar);
    void OnReadTimeout();

    // Device lists.
    std::vector<std::string> GetUsbPrinterList();
    std::vector<std::string> GetDriverPrinterList(const std::string& filter);
    std::vector<std::string> GetComPortList();
    std::string GetUsbPortNumberText();
    std::vector<std::string> GetNetworkPrinterList();

    // Fields, in order.
    KVweb Port;
    bool BootMode = true;
    bool LcdType = false;
    std::string Resolution;
    std::string Emulation = "Auto";
    std::string Model;
    std::string FwVersion;
    std::string PortType;
    std::string PortText;
    std::string IdentText;
    bool RecordAsCurrent = true;
    uint8_t SendByteBuffer = 0;
    std::vector<std::string> ComPorts;
    // The idle timer of ReadUntil, measured on the platform clock.
    int ReadTimerIntervalMs = 0;
    bool ReadTimerEnabled = false;
    int64_t ReadTimerStartMs = 0;
    bool ReadTimedOut = false;
};
