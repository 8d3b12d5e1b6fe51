/*
 * Each method forwards to the TCom port it extends. Three add work of their own: WriteLine sends
 * CR LF after the text, Read ends the bytes read with a NUL, and OpenByNumber turns a digit into a
 * port number.
 */
#include "printer/KVweb.h"

#include <cstring>

int KVweb::Write(const char* bytes, int length) { return TCom::Write(bytes, length); }

int KVweb::WriteLine(const std::string& text) {
    // The text counts up to its first NUL; CR LF follows it.
    std::string line(text.c_str(), std::strlen(text.c_str()));
    line += "\r\n";
    return TCom::Write(line.data(), static_cast<int>(line.size()));
}

// A failed read returns 0 and leaves the buffer untouched. After a read, the NUL goes at
// buffer[count], which is why the buffer needs size + 1 bytes.
int KVweb::Read(char* buffer, int size) {
    int count = 0;
    if (!TCom::Read(buffer, size, count)) return 0;
    buffer[count] = '\0';
    return count;
}

// Names starting with "CO" (for example "COM3") open as named ports. Any other name is taken as a
// USB serial.
bool KVweb::Open(const std::string& name) {
    if (name.compare(0, 2, "CO") == 0) return TCom::OpenByName(name);
    return TCom::OpenUsbBySerial(name);
}

bool KVweb::OpenDriver(const std::string& printerName) { return TCom::OpenDriver(printerName); }

// Only the first character counts. "7" and "75" both open port 7, while "0", "x" or an empty text
// pass 0.
bool KVweb::OpenByNumber(const std::string& digitText) {
    int number = 0;
    if (!digitText.empty() && digitText[0] >= '1' && digitText[0] <= '9') number = digitText[0] - '0';
    return TCom::OpenByNumber(number);
}

bool KVweb::SetBaudRate(int baud) { return TCom::SetBaudRate(baud); }
void KVweb::Close() { TCom::Close(); }
void KVweb::SetByteReadMode(bool on) { ByteReadMode = on ? 1 : 0; }
int KVweb::GetUsbPortNumber() { return UsbPortNumber; }
bool KVweb::FindFirstUsb(std::string& usbText) { return TCom::FindFirstUsb(usbText); }
bool KVweb::FindNextUsb(std::string& usbText) { return TCom::FindNextUsb(usbText); }
bool KVweb::FindFirstNet(std::string& address, std::string& port) { return TCom::FindFirstNet(address, port); }
bool KVweb::FindNextNet(std::string& address, std::string& port) { return TCom::FindNextNet(address, port); }
bool KVweb::OpenTcp(const std::string& host, const std::string& port) { return TCom::OpenTcp(host, port); }
