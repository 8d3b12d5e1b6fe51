#pragma once
// The bitmap soft font download file: the characters 32-255 of one font rendered into 1-bit
// glyphs, cropped, in the PCL 5 soft font layout (descriptor format 0, character format 4,
// class 1), framed by the printer's delete and download commands.
#include "platform/Fonts.h"

#include <cstdint>
#include <functional>
#include <string>

namespace fonts {

uint16_t SwapBytes16(uint16_t value);

// Cropping measures of a rendered character (1 = ink): all-white rows above the first ink
// row (0 when there is no ink), all-white rows below the last ink row (0 when there is no
// ink), and the white columns at the left within the first byte (0-8, the fewest of any row).
int CountTopBlankRows(const platform::MonoBitmap& b);
int CountBottomBlankRows(const platform::MonoBitmap& b);
int CountLeftBlankBits(const platform::MonoBitmap& b);

// CR LF "~MDELE," L CR LF "~J" L LF.
std::string SoftFontCommandHead(char letter);
// ESC ")s64W" and the 64-byte font descriptor; faceName is 8-bit text (at most 16 bytes used).
void WriteSoftFontHeader(std::string& out, const platform::FontMetrics& tm, const std::string& faceName);
// One character record (ESC "*c" code "E", ESC "(s" n "W", descriptor, rows) for an 8-bit code
// of the code page; nothing for codes below 32 or a character that measures 0.
void WriteSoftFontGlyph(int code, std::string& out, platform::GlyphRenderer& font, const std::string& codePage);
// The largest soft font file: the USB-disk form of a soft font reaches its glyphs through 16-bit
// numbers of 512-byte blocks, and its glyph data is never larger than this file.
inline constexpr size_t kMaxSoftFontBytes = size_t(65535) * 512;

// The whole file: head, font header, the characters 32-255, "AA\nBB\n". `each` runs after every
// character (the GUI lets its window process events there). Throws std::runtime_error as soon as
// the file would pass kMaxSoftFontBytes.
std::string BuildSoftFontFile(char letter, platform::GlyphRenderer& font, const std::string& faceName,
                              const std::string& codePage, const std::function<void()>& each = {});

}  // namespace fonts
