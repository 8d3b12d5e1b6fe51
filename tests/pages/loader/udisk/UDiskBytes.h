#pragma once
// Byte helpers for the USB-disk file tests: reading fields out of a written file and building
// the header a file is expected to start with, straight from the header's layout.
#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>

namespace udisktest {

inline uint32_t U32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

inline uint16_t U16At(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b.at(at)) | (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

inline std::string Le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

inline std::string Le16(uint16_t v) { return Le32(v).substr(0, 2); }

inline std::string Be16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// The 512 bytes a written header holds.
struct ExpectedHeader {
    std::string name;
    uint16_t type = 0;
    uint16_t id = 0xFFFF;
    uint32_t fileSize = 0;
    uint32_t dataSize = 0;
    uint32_t value32 = 0;
    uint8_t value8Last = 1;

    std::string Bytes() const {
        std::string h = name + std::string(1, '\0');
        h.resize(256, '\xFF');
        h += std::string("LABEL\0", 6) + std::string(6, '\xFF');
        h += Le32(fileSize) + Le32(dataSize) + Le16(type) + Le16(id);
        h += Le32(value32) + std::string(12 + 8, '\0');
        h += std::string("\x00\x80\x80", 3) + static_cast<char>(value8Last);
        h += std::string(202, '\xFF');
        h += "\xAA\x55";
        return h;
    }
};

}  // namespace udisktest
