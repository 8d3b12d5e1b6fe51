#pragma once
// Byte layouts the printer expects, written out from the transfer formats so tests compare
// what a worker sent against them: one entry per write.
#include <string>
#include <vector>

namespace updatetest {

using Writes = std::vector<std::string>;

inline void Singles(Writes& w, const std::string& bytes) {
    for (char c : bytes) w.push_back(std::string(1, c));
}

inline std::string Trailer128() {
    std::string t;
    for (int i = 0; i < 128; ++i) t.push_back(static_cast<char>(i));
    return t;
}

// Printer firmware: the first 512-byte block byte by byte, further whole blocks in one
// write each, the tail byte by byte; crc2 is the two CRC bytes as they go out.
inline Writes FirmwareWrites(const std::string& image, const std::string& crc2) {
    Writes w{"\r\n~~INTERNALCOMMANDU,UPDATAALLMAINFW\r\n\r\n"};
    Singles(w, std::string(20, '\r'));
    Singles(w, "~O\r\nVORLA_FW_MARK_STRING,\r\nD0," + std::to_string(image.size()) + "\r\n");
    Singles(w, "\r\r");
    const size_t full = image.size() - image.size() % 512;
    for (size_t at = 0; at < full; at += 512) {
        if (at == 0) Singles(w, image.substr(0, 512));
        else w.push_back(image.substr(at, 512));
    }
    Singles(w, image.substr(full));
    Singles(w, crc2);
    Singles(w, Trailer128());
    return w;
}

inline Writes LcdFirmwareWrites(const std::string& image, const std::string& crc2) {
    Writes w{"~@MW\r\n\r\n", "~O\r\n\r\n", "~@MW\r\n\r\n"};
    Singles(w, std::string(20, '\r'));
    Singles(w, "~O\r\nVORLA_FW_MARK_STRING,\r\nD0," + std::to_string(image.size()) + "\r\n\r\r");
    if (!image.empty()) w.push_back(image);
    Singles(w, crc2);
    Singles(w, Trailer128());
    w.push_back("~Z\r\n\r\n");
    return w;
}

// One LCD graphics record: "~LOA", then 19 more head bytes, then the body.
inline std::string LcdRecord(char tag, const std::string& body) {
    return "~LOA" + std::string(19, tag) + body;
}

// Records as they go out: nine CR, the 23-byte head, the body in writes of at most 2048
// bytes, four CR; framed by the opening and closing commands.
inline Writes LcdGraphicWrites(const std::vector<std::string>& records) {
    Writes w{"~@MW2\r\n\r\n", "~@MW\r\n\r\n"};
    for (const std::string& r : records) {
        w.push_back(std::string(9, '\r'));
        w.push_back(r.substr(0, 23));
        for (size_t at = 23; at < r.size(); at += 2048) w.push_back(r.substr(at, 2048));
        w.push_back("\r\r\r\r");
    }
    w.push_back("~Z\r\n\r\n");
    w.push_back("~Z\r\n\r\n");
    return w;
}

// A file of n bytes that holds no "~LOA" and differs from byte to byte.
inline std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 23);
    return s;
}

}  // namespace updatetest
