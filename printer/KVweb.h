#pragma once
// The port facade the printer connection holds: forwards to TCom, adding the CR LF of a
// command line and the terminating NUL of a read.
#include "printer/TCom.h"

class KVweb : public TCom {
public:
    int Write(const char* bytes, int length);
    int WriteLine(const std::string& text);
    int Read(char* buffer, int size);   // buffer holds size + 1 bytes
    bool Open(const std::string& name);
    bool OpenDriver(const std::string& printerName);
    bool OpenByNumber(const std::string& digitText);
    bool SetBaudRate(int baud);
    void Close();
    void SetByteReadMode(bool on);
    int GetUsbPortNumber();
    bool FindFirstUsb(std::string& usbText);
    bool FindNextUsb(std::string& usbText);
    bool FindFirstNet(std::string& address, std::string& port);
    bool FindNextNet(std::string& address, std::string& port);
    bool OpenTcp(const std::string& host, const std::string& port);
};
