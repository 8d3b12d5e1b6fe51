#include "pages/loader/udisk/UDiskObjects.h"

#include <cstdlib>
#include <utility>

namespace {

uint32_t LittleU32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

uint16_t LittleU16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

}  // namespace

clsUDiskLabel::clsUDiskLabel(const std::string& source, const std::string& name) : clsUDisk(source) {
    Data = ReadSource();
    // The last "E" ends the last format; what follows it (line ends) is left out. Position 0
    // is not looked at.
    for (size_t p = Data.size(); p-- > 1;) {
        if (Data[p] == 'E') {
            Data.resize(p);
            break;
        }
    }
    FillHeader(name, UDiskLabel, -1, 0, 1);
}

clsUDiskTxt::clsUDiskTxt(const std::string& source, const std::string& name) : clsUDisk(source) {
    Data = ReadSource();
    FillHeader(name, UDiskText, -1, 0, 1);
}

clsUDiskDBF::clsUDiskDBF(const std::string& source, const std::string& name) : clsUDisk(source) {
    Data = ReadSource();
    FillHeader(name, UDiskDatabase, 0, 0, 1);
}

clsUDiskBmp::clsUDiskBmp(const std::string& source, const std::string& name) : clsUDisk(source) {
    const std::string file = ReadSource();
    // Width and height from the bitmap's info header (the small OS/2 form has 16-bit fields).
    if (file.size() < 26 || file.compare(0, 2, "BM") != 0)
        throw UDiskError("Bitmap image is not valid: \"" + source + "\".");
    int64_t width, height;
    if (LittleU32(file, 14) == 12) {
        width = LittleU16(file, 18);
        height = LittleU16(file, 20);
    } else {
        width = static_cast<int32_t>(LittleU32(file, 18));
        height = std::llabs(static_cast<int32_t>(LittleU32(file, 22)));
    }
    const int64_t rowBytes = (width + 7) / 8;   // R
    const int64_t even = rowBytes % 2;          // E
    // Width and height go into 16-bit fields.
    if (width < 0 || width + 8 * even > 0xFFFF || height > 0xFFFF)
        throw UDiskError("Bitmap image is too large for the USB disk: \"" + source + "\".");

    AppendByte(0x00);
    const uint16_t widthField = static_cast<uint16_t>(width + 8 * even);
    AppendByte(static_cast<uint8_t>(widthField >> 8));
    AppendByte(static_cast<uint8_t>(widthField & 0xFF));
    AppendByte(static_cast<uint8_t>(height >> 8));
    AppendByte(static_cast<uint8_t>(height & 0xFF));

    static const uint8_t masks[8] = {0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80};
    const uint8_t mask = masks[(8 - width % 8) % 8];
    const int64_t stored = (rowBytes + 3) / 4 * 4;   // S: stored rows are padded to 4 bytes
    const uint64_t pixels = LittleU32(file, 10);
    if (rowBytes > 0) {
        for (int64_t row = 0; row < height; ++row) {
            const uint64_t start = pixels + static_cast<uint64_t>(row * stored);
            // A file that ends before its last row would leave the sizes below untrue.
            if (start + rowBytes > file.size())
                throw UDiskError("Bitmap image is not valid: \"" + source + "\" ends before its last row.");
            for (int64_t c = 0; c < rowBytes; ++c) {
                uint8_t b = static_cast<uint8_t>(~static_cast<unsigned char>(file[start + c]));
                if (c == rowBytes - 1) b &= mask;
                AppendByte(b);
            }
            if (even) AppendByte(0x00);
        }
    }
    AppendByte(0x00);
    AppendByte(0x00);

    FillHeader(name, UDiskBitmap, 0, 0, 3);
    // The printer is given a file size two below the length written.
    const uint32_t rows = static_cast<uint32_t>(height * (rowBytes + even));
    Header.DataSize = rows + 7;
    Header.FileSize = rows + 517;
}

clsUDiskTTF::clsUDiskTTF(const std::string& source, const std::string&) : clsUDisk(source) {
    std::string file = ReadSource(platform::FileKind::FontDownload);
    const size_t h = file.find("~H");
    if (h == std::string::npos || h + 1 + 5 >= file.size())
        throw UDiskError("Not a TrueType download file: \"" + source + "\".");
    // "~H,TTF," is a font, "~H,TTF_TABLE," a table; the ID letter follows the last comma.
    const size_t afterH = h + 1;
    const bool font = file[afterH + 5] == ',';
    const size_t letterAt = afterH + (font ? 6 : 12);
    if (letterAt >= file.size()) throw UDiskError("Not a TrueType download file: \"" + source + "\".");
    const unsigned char letter = static_cast<unsigned char>(file[letterAt]);

    // The header line runs from the letter to the first CR; it ends in "," and the size.
    size_t cr = file.find('\r', letterAt);
    if (cr == std::string::npos) cr = file.size();
    std::string name(1, static_cast<char>(letter));
    uint32_t number = 0;
    for (size_t p = letterAt; p < cr; ++p) {
        const char c = file[p];
        if (c != '\n') name += c;
        number = (c >= '0' && c <= '9') ? number * 10 + static_cast<uint32_t>(c - '0') : 0;
    }
    const size_t cut = std::to_string(number).size() + 1;
    name.resize(name.size() > cut ? name.size() - cut : 0);

    // The font bytes stay where they were read: a large font is not held twice.
    if (cr < file.size()) {
        file.erase(0, cr + 1);
        Data = std::move(file);
    }
    FillHeader(name, font ? UDiskTrueTypeFont : UDiskTrueTypeTable, letter, number, 1);
}
