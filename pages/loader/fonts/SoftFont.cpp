/*
 * Renders one font's characters 32 to 255 into 1-bit bitmaps and writes them, cropped, as a soft
 * font: the command head, a 64-byte descriptor, then one record per character. BuildSoftFontFile
 * drives the sequence. Each glyph is drawn at a byte-rounded width, its blank top and bottom rows
 * and shared left blank bits are measured, and the ink is copied into a smaller bitmap that
 * becomes the record's rows. Multi-byte numbers go out big-endian through Put16.
 */
#include "pages/loader/fonts/SoftFont.h"

#include "platform/CodePage.h"

#include <stdexcept>

namespace fonts {

namespace {

// Appends a 16-bit value in the printer's (big-endian) byte order.
void Put16(std::string& out, int value) {
    // Swapping and then writing the low byte first puts the high byte first on any host: 64 is
    // 0x0040, swapped to 0x4000, and written as 0x00 then 0x40.
    const uint16_t v = SwapBytes16(static_cast<uint16_t>(value));
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Put8(std::string& out, int value) { out += static_cast<char>(value & 0xFF); }

bool RowHasInk(const platform::MonoBitmap& b, int y) {
    // Scans the whole stride of the row, with the bytes laid out row after row.
    for (int i = 0; i < b.stride; ++i)
        if (b.bits[size_t(y) * b.stride + i]) return true;
    return false;
}

}  // namespace

uint16_t SwapBytes16(uint16_t value) { return static_cast<uint16_t>((value << 8) | (value >> 8)); }

int CountTopBlankRows(const platform::MonoBitmap& b) {
    for (int y = 0; y < b.height; ++y)
        if (RowHasInk(b, y)) return y;
    // An inkless bitmap gives 0 here and in CountBottomBlankRows, not its height, so a blank
    // character keeps all its rows.
    return 0;
}

int CountBottomBlankRows(const platform::MonoBitmap& b) {
    for (int y = b.height - 1; y >= 0; --y)
        if (RowHasInk(b, y)) return b.height - 1 - y;
    return 0;
}

int CountLeftBlankBits(const platform::MonoBitmap& b) {
    int fewest = 8;
    for (int y = 0; y < b.height && b.stride > 0; ++y) {
        const uint8_t first = b.bits[size_t(y) * b.stride];
        int blank = 0;
        while (blank < 8 && !(first & (0x80 >> blank))) ++blank;
        if (blank < fewest) fewest = blank;
    }
    // The result is 8 when the height or stride is 0, or when every first byte is white.
    return fewest;
}

std::string SoftFontCommandHead(char letter) {
    return std::string("\r\n~MDELE,") + letter + "\r\n~J" + letter + "\n";
}

void WriteSoftFontHeader(std::string& out, const platform::FontMetrics& tm, const std::string& faceName) {
    out += "\x1B)s64W";
    std::string d;
    // The fields up to the name add up to 48 bytes and the name takes 16, giving the 64 written
    // here and in the escape above; any added field must change both.
    Put16(d, 64);                          // descriptor size
    Put8(d, 0);                            // descriptor format
    Put8(d, 2);                            // font type
    Put16(d, 0);                           // style high byte, reserved
    Put16(d, tm.height - tm.descent);      // baseline position
    Put16(d, tm.maxCharWidth);             // cell width
    Put16(d, tm.height);                   // cell height
    Put8(d, 0);                            // orientation
    Put8(d, 1);                            // spacing: proportional
    Put16(d, 14);                          // symbol set
    Put16(d, 10);                          // pitch
    Put16(d, tm.height);                   // height
    Put16(d, tm.height - tm.descent);      // x-height
    Put8(d, 0);                            // width type
    Put8(d, 0);                            // style low byte
    Put8(d, 0);                            // stroke weight
    Put8(d, 4);                            // typeface low byte
    Put8(d, 0);                            // typeface high byte
    Put8(d, 0);                            // serif style
    Put16(d, 0);                           // quality, placement
    // Truncated: a descent of 5 gives 2.
    Put8(d, static_cast<int>(tm.descent * 0.5));  // underline position
    Put8(d, 1);                            // underline thickness
    Put16(d, 80);                          // text height
    Put16(d, tm.maxCharWidth);             // text width
    Put16(d, 0);                           // first code
    Put16(d, 0);                           // last code
    Put8(d, 0);                            // pitch extended
    Put8(d, 0);                            // height extended
    Put16(d, 0xB8EE);                      // cap height
    Put16(d, 0);                           // font number
    Put16(d, 0);
    // Cut to 16 bytes and padded with NUL bytes.
    std::string name = faceName.substr(0, 16);
    name.resize(16, '\0');
    d += name;
    out += d;
}

void WriteSoftFontGlyph(int code, std::string& out, platform::GlyphRenderer& font, const std::string& codePage) {
    if (code < 32 || code > 255) return;
    const std::string ch = platform::ToUtf8(std::string(1, static_cast<char>(code)), codePage);
    const platform::FontMetrics tm = font.Metrics();
    const int h = tm.height;
    const int w = font.Advance(ch);
    if (h <= 0 || w <= 0) return;
    // Rounded up to whole bytes: an advance of 13 gives 16 columns.
    const int w8 = (w + 7) / 8 * 8;

    platform::MonoBitmap b(w8, h);
    font.Draw(ch, b, 0, 0);
    const int top = CountTopBlankRows(b);
    const int bottom = CountBottomBlankRows(b);
    const int left = CountLeftBlankBits(b);
    // A blank character such as a space gives top 0, bottom 0 and left 8, so its record carries
    // all h white rows.
    const int rows = h - top - bottom;

    // The ink moved `left` columns to the left; what comes in from beyond the right edge is white.
    platform::MonoBitmap a(w8, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x + left < w8; ++x)
            if (b.Ink(x + left, y + top)) a.Set(x, y);

    // 16 descriptor bytes plus w8/8 bytes per row: with w8 16 and 16 rows, n is 48.
    const int n = 16 + rows * (w8 / 8);
    out += "\x1B*c" + std::to_string(code) + "E";
    out += "\x1B(s" + std::to_string(n) + "W";
    Put8(out, 4);   // format
    Put8(out, 0);   // continuation
    Put8(out, 14);  // descriptor size
    Put8(out, 1);   // class: bitmap
    Put8(out, 0);   // orientation
    Put8(out, 0);   // reserved
    Put16(out, left);
    // The top offset counts from the baseline, height minus descent, down to the first kept row.
    Put16(out, (h - tm.descent) - top);
    Put16(out, w8);
    Put16(out, rows);
    Put16(out, w * 4);
    out.append(reinterpret_cast<const char*>(a.bits.data()), a.bits.size());
}

std::string BuildSoftFontFile(char letter, platform::GlyphRenderer& font, const std::string& faceName,
                              const std::string& codePage, const std::function<void()>& each) {
    std::string out = SoftFontCommandHead(letter);
    WriteSoftFontHeader(out, font.Metrics(), faceName);
    // each also runs for codes that WriteSoftFontGlyph skips, so a completed build calls it 224
    // times.
    for (int c = 32; c <= 255; ++c) {
        WriteSoftFontGlyph(c, out, font, codePage);
        // Checked after each character, so the text can pass the limit by one record before the
        // throw discards it.
        if (out.size() > kMaxSoftFontBytes)
            throw std::runtime_error("The soft font \"" + faceName + "\" at this size would be larger than " +
                                     std::to_string(kMaxSoftFontBytes) + " bytes; choose a smaller size");
        if (each) each();
    }
    out += "AA\nBB\n";
    return out;
}

}  // namespace fonts
