#pragma once
// The lowest layer between the system and a printer: one object holds at most one open port
// (a device file, a spooler job or a TCP connection) and moves bytes over it.
#include "printer/WgSocket.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class PortDevice;
class SpoolerJob;
}

// Name passed to the most recent TCom::OpenByName of any TCom, written before the open.
std::string GetLastOpenedDevice();
void SetLastOpenedDevice(const std::string& name);

class TCom {
public:
    TCom();
    ~TCom();
    TCom(const TCom&) = delete;
    TCom& operator=(const TCom&) = delete;

    bool OpenByName(const std::string& name);
    bool OpenByNumber(int number);
    bool OpenDriver(const std::string& printerName);
    bool SetBaudRate(int baud);
    int Write(const char* bytes, int length);
    bool Read(char* buffer, int size, int& count);
    void Close();

    // USB printer interfaces (discovery, USB printer text, open by it, port number).
    int CountUsbInterfaceKeys();
    bool GetUsbInterfacePath(std::string& path, int index);
    bool GetUsbInterface(std::string& path, std::string& description, int index);
    std::vector<std::string> ListUsbPrintInstances();
    bool IsPresentUsbInterface(const std::string& path, const std::vector<std::string>& instances);
    bool ExtractUsbSerial(const std::string& path);
    bool MatchesUsbPrintInstance(const std::string& usbText);
    bool FindFirstUsb(std::string& usbText);
    bool FindNextUsb(std::string& usbText);
    bool OpenUsbBySerial(const std::string& usbText);
    int ReadUsbPortNumber(std::string& path);

    // Network: TCP open and the broadcast search.
    bool OpenTcp(const std::string& host, const std::string& port);
    bool FindFirstNet(std::string& address, std::string& port);
    bool FindNextNet(std::string& address, std::string& port);

    // Fields, in the order the port layer defines them.
    std::unique_ptr<platform::PortDevice> Handle;   // file kind: the open device; null when closed
    std::unique_ptr<platform::SpoolerJob> Spool;    // spooler kind: the open job; null when closed
    int32_t WriteWaitMs = 10000;
    int32_t UsbInterfaceCount = 1;
    uint32_t JobId = 0;
    uint32_t SpoolerBytesWritten = 0;
    int32_t Kind = 0;                 // 0 file, 1 spooler, 2 socket
    int32_t IsSerial = 0;
    WgSocket Socket;
    bool FirstWriteSinceOpen = true;
    int32_t ByteReadMode = 0;
    int32_t UsbPortNumber = 0;

    // Set by a transfer worker to its stop request: a write that waits on a printer that
    // takes nothing gives up when the request is set, so Stop ends the run, and the close then
    // throws away what the line still holds instead of waiting for it. Not owned.
    const std::atomic<bool>* StopRequest = nullptr;
    // Set when the user answers Stop to the stalled-write question; the next close then throws
    // away what the line still holds.
    bool LeftByUser = false;
    // Set while the main thread runs an exchange that the user may leave (a search, or a page's
    // exchange that closing the window ends): the port lets the window handle its events every
    // slice of a wait and between writes; once StopRequest is set, reads and waits end and
    // nothing more is opened or written.
    bool PumpWhileWaiting = false;
    // Baud rate the serial line was last set to; 0 when no serial line is open.
    int32_t LineBaud = 0;

    // Bytes a second the open line can deliver: a serial line's baud rate over ten bits a
    // byte; any other port counts as the fastest serial line the suite offers (115200 baud).
    long LineBytesPerSecond() const;
    // True once StopRequest is set.
    bool Stopping() const { return StopRequest && StopRequest->load(); }
    // True once the user has left the main thread's exchange on this port.
    bool Leaving() const { return PumpWhileWaiting && Stopping(); }

private:
    // Lets the window handle its events, at most once a slice, while the port is leavable.
    void PumpNow();
    int64_t lastPumpMs_ = 0;
    int WriteWithWaits(platform::PortDevice& dev, const char* bytes, int length);
    bool ReadDevice(char* buffer, int size, int& count);
};

// USB helpers shared by the port layer and the device lists.
std::string ToUpperText(const std::string& text);
bool EndsWith(const std::string& text, const std::string& suffix);
// Serial found by the last TCom::ExtractUsbSerial (process-wide).
std::string GetUsbSerial();
