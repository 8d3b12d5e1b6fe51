#include "pages/loader/udisk/UDiskFonts.h"

#include "printer/ConversionError.h"
#include "printer/cFunc.h"

#include <algorithm>

namespace {

constexpr size_t TableEntries = 512;
constexpr size_t BlockBytes = 512;
constexpr size_t FontDescriptorBytes = 64;
constexpr size_t CharDescriptorBytes = 16;
constexpr size_t AsianBlock = 1000;

uint16_t BigU16(const std::string& b, size_t at) {
    return static_cast<uint16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}

// Position of the first byte pair (first, second) at or after from; npos when none.
size_t FindPair(const std::string& b, size_t from, char first, char second) {
    for (size_t p = from; p + 1 < b.size(); ++p)
        if (b[p] == first && b[p + 1] == second) return p;
    return std::string::npos;
}

}  // namespace

clsUDiskSoftFont::clsUDiskSoftFont(const std::string& source, const std::string& name) : clsUDisk(source) {
    const std::string file = ReadSource(platform::FileKind::FontDownload);
    if (name.size() < 2) throw UDiskError("Soft font ID \"" + name + "\" has no letter.");
    const std::string notSoftFont = "Not a soft font download file: \"" + source + "\".";

    // "~J" starts the download; the font header command ESC ")s64W" and its descriptor follow.
    size_t p = FindPair(file, 0, '~', 'J');
    if (p == std::string::npos) throw UDiskError(notSoftFont);
    p = FindPair(file, p + 2, ')', 's');
    if (p == std::string::npos) throw UDiskError(notSoftFont);
    p = file.find('W', p + 2);
    if (p == std::string::npos || file.size() - (p + 1) < FontDescriptorBytes) throw UDiskError(notSoftFont);
    const size_t descriptor = p + 1;
    const uint16_t baseline = BigU16(file, descriptor + 6);
    const uint16_t pitch = BigU16(file, descriptor + 16);   // quarter dots
    const uint16_t advance = pitch / 4;
    AppendByte(static_cast<uint8_t>(advance >> 8));
    AppendByte(static_cast<uint8_t>(advance & 0xFF));

    std::vector<uint16_t> blocks(TableEntries, 0xFFFF), offsets(TableEntries, 0xFFFF);
    for (p = descriptor + FontDescriptorBytes; p + 1 < file.size();) {
        if (!(file[p] == '\x1B' && file[p + 1] == '*')) {
            ++p;
            continue;
        }
        // ESC "*c" code "E": the digits before "E" give the character code.
        uint32_t code = 0;
        size_t q = p + 2;
        for (; q < file.size() && file[q] != 'E'; ++q)
            if (file[q] >= '0' && file[q] <= '9' && code < 100000) code = code * 10 + (file[q] - '0');
        // ESC "(s" n "W", then the 16-byte character descriptor and the rows.
        q = FindPair(file, q, '\x1B', '(');
        if (q == std::string::npos) break;
        q = file.find('W', q + 2);
        if (q == std::string::npos || file.size() - (q + 1) < CharDescriptorBytes) break;
        const size_t ch = q + 1;
        const uint16_t width = BigU16(file, ch + 10);
        const uint16_t height = BigU16(file, ch + 12);
        const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
        const size_t rows = ch + CharDescriptorBytes;
        if (file.size() - rows < rowBytes * height)
            throw UDiskError("Soft font file \"" + source + "\" ends inside a character.");
        p = rows + rowBytes * height;
        // The tables reach codes 0-511 only; a glyph beyond them could never be found.
        if (code >= TableEntries) continue;
        // Block numbers are 16 bits and 0xFFFF marks a missing character: a glyph that would
        // start beyond them cannot be addressed, and a wrapped number would point at another.
        if (Data.size() / BlockBytes >= 0xFFFF)
            throw UDiskError("Soft font file \"" + source + "\" is too large for a USB-disk font file.");

        blocks[code] = static_cast<uint16_t>(Data.size() / BlockBytes);
        offsets[code] = static_cast<uint16_t>(Data.size() % BlockBytes);
        WriteU16(width, Data);
        WriteU16(height, Data);
        WriteU16(BigU16(file, ch + 6), Data);                                     // left
        WriteU16(static_cast<uint16_t>(baseline - BigU16(file, ch + 8)), Data);   // top row in the cell
        WriteU16(BigU16(file, ch + 14) / 4, Data);                                // advance
        for (size_t r = 0; r < height; ++r) {
            AppendBytes(file.data() + rows + r * rowBytes, rowBytes);
            if (rowBytes % 2) AppendByte(0x00);
        }
    }

    if (Data.size() % BlockBytes) Data.append(BlockBytes - Data.size() % BlockBytes, '\xFF');
    for (uint16_t b : blocks) WriteU16(b, Data);
    for (uint16_t o : offsets) WriteU16(o, Data);

    const unsigned char letter = static_cast<unsigned char>(name[1]);
    FillHeader(std::string(1, static_cast<char>(letter)), UDiskSoftFont, letter, 0, 1);
}

int clsUDiskAsiaFont::SplitText(const std::string& delimiter, const std::string& text,
                                std::vector<std::string>& parts) {
    return cFunc::SplitText(delimiter, text, parts);
}

clsUDiskAsiaFont::clsUDiskAsiaFont(const std::string& source, const std::string&) : clsUDisk(source) {
    const std::string file = ReadSource(platform::FileKind::FontDownload);
    // "~" and the code-set letter start the download line ("~MDELA" before it does not count).
    size_t p = 0;
    int codeSet = 0;
    for (; p + 1 < file.size() && codeSet == 0; ++p) {
        if (file[p] != '~') continue;
        switch (file[p + 1]) {
        case 'C': codeSet = 1; break;
        case 'c': codeSet = 2; break;
        case 'f': codeSet = 3; break;
        case 'F': codeSet = 4; break;
        default: break;
        }
    }
    if (codeSet == 0) throw UDiskError("Not an Asian font download file: \"" + source + "\".");
    const size_t lineStart = p + 2;   // p is on the letter now; its comma follows
    size_t cr = lineStart <= file.size() ? file.find('\r', lineStart) : std::string::npos;
    if (cr == std::string::npos) throw UDiskError("Not an Asian font download file: \"" + source + "\".");

    std::vector<std::string> fields;
    SplitText(",", file.substr(lineStart, cr - lineStart), fields);
    if (fields.size() < 6) throw UDiskError("Asian font header line of \"" + source + "\" has too few fields.");
    __ASIAFONTPARAM param;
    param.Id = StrToInt(fields[0].substr(0, 1));
    param.Name = fields[1];
    param.Width = StrToInt(fields[2]);
    param.Height = StrToInt(fields[3]);
    param.HalfWidthOffset = StrToInt(fields[4]);
    param.GlyphBytes = StrToInt(fields[5]);
    if (param.GlyphBytes < 0) throw ConversionError("'" + fields[5] + "' is not a valid glyph byte count");

    AppendByte(0x00);
    AppendByte(static_cast<uint8_t>(codeSet));
    AppendByte(static_cast<uint8_t>(param.Width & 0xFF));
    AppendByte(static_cast<uint8_t>(param.Height & 0xFF));
    WriteU32(static_cast<uint32_t>(param.HalfWidthOffset), Data);

    // Blocks of 1000 coded bytes, each followed by its check byte. XOR-ing a block's coded
    // bytes gives its code value (block lengths are even), which restores the glyph bytes.
    const size_t total = static_cast<size_t>(param.GlyphBytes);
    size_t in = cr + 1;
    for (size_t done = 0; done < total;) {
        const size_t count = std::min(AsianBlock, total - done);
        if (file.size() - std::min(in, file.size()) < count)
            throw UDiskError("Asian font file \"" + source + "\" ends before its glyph data does.");
        uint8_t key = 0;
        for (size_t i = 0; i < count; ++i) key ^= static_cast<uint8_t>(file[in + i]);
        for (size_t i = 0; i < count; ++i) AppendByte(static_cast<uint8_t>(file[in + i]) ^ key);
        in += count + 1;   // the check byte is skipped, not compared
        done += count;
    }

    const std::string name = std::string("A") + static_cast<char>(64 + param.Id) + param.Name;
    FillHeader(name, UDiskAsianFont, param.Id, static_cast<uint32_t>(param.GlyphBytes), 1);
}
