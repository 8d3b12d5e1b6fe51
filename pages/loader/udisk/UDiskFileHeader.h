#pragma once
// The 512-byte header that starts every file the printer reads in its USB-disk mode.
// Multi-byte numbers are written little-endian, field by field (see clsUDisk::HeaderImage).
#include <cstdint>

// Object kinds, the value of UDiskFileHeader::Type.
enum UDiskFileType : uint16_t {
    UDiskText = 0,
    UDiskBitmap = 1,
    UDiskSoftFont = 2,
    UDiskTrueTypeTable = 3,
    UDiskTrueTypeFont = 4,
    UDiskLabel = 5,
    UDiskDatabase = 6,
    UDiskAsianFont = 10,
};

// Bytes 280-307.
struct UDiskHeaderParams {
    uint32_t Value32[4];
    uint16_t Value16[4];
    uint8_t Value8[4];
};

struct UDiskFileHeader {
    uint8_t Name[256];   // object name, one 0x00, then 0xFF
    uint8_t Tag[12];     // "LABEL", 0x00, then 0xFF
    uint32_t FileSize;
    uint32_t DataSize;
    uint16_t Type;
    uint16_t Id;
    UDiskHeaderParams Params;
    uint16_t Reserved[101];
    uint16_t Signature;
};

// Size of the header as written.
constexpr unsigned UDiskHeaderBytes = 512;
// The longest object name the name field holds (its 0x00 takes the last byte).
constexpr unsigned UDiskMaxNameBytes = 255;
