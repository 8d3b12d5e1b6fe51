#pragma once
// Font files made for a test from a copy of the installed DejaVu Sans: renamed so that it is a
// family of its own, with tables patched to show a fault, and made known to fontconfig for the
// test program only.
#include "platform/Fonts.h"
#include "tests/support/TempDir.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fontfixture {

inline void Put16(std::string& font, size_t at, int value) {
    font[at] = char((value >> 8) & 0xFF);
    font[at + 1] = char(value & 0xFF);
}

// Offset of a table in the font (the table directory starts at byte 12, 16 bytes a record).
inline size_t TableOffset(const std::string& font, const char* tag) {
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(font[i])); };
    const int tables = int(byte(4) << 8 | byte(5));
    for (int i = 0; i < tables; ++i) {
        const size_t record = 12 + size_t(i) * 16;
        if (font.compare(record, 4, tag) == 0)
            return byte(record + 8) << 24 | byte(record + 9) << 16 | byte(record + 10) << 8 | byte(record + 11);
    }
    throw std::runtime_error(std::string("no table ") + tag);
}

inline void RenameTable(std::string& font, const char* tag, const char* newTag) {
    const int tables = int(uint8_t(font[4]) << 8 | uint8_t(font[5]));
    for (int i = 0; i < tables; ++i)
        if (font.compare(12 + size_t(i) * 16, 4, tag) == 0) font.replace(12 + size_t(i) * 16, 4, newTag);
}

// Replaces the family name "DejaVu Sans" (in both encodings of the name table) by a name of the
// same length.
inline void Rename(std::string& font, const std::string& family) {
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        for (size_t at = font.find(from); at != std::string::npos; at = font.find(from, at + to.size()))
            font.replace(at, from.size(), to);
    };
    auto wide = [](const std::string& s) {
        std::string w;
        for (char c : s) w += std::string(1, '\0') + c;
        return w;
    };
    replaceAll("DejaVu Sans", family);
    replaceAll(wide("DejaVu Sans"), wide(family));
}

inline std::string DejaVuBytes() {
    const auto face = platform::FindFont("DejaVu Sans", "Book");
    if (!face) throw std::runtime_error("fonts-dejavu-core is not installed");
    return testsupport::TempDir::Read(face->file);
}

// The line metrics of a hostile font: OS/2 Windows ascent and descent and the hhea ascender and
// descender.
inline void SetLineMetrics(std::string& font, int ascent, int descent) {
    const size_t os2 = TableOffset(font, "OS/2");
    Put16(font, os2 + 74, ascent);
    Put16(font, os2 + 76, descent);
    const size_t hhea = TableOffset(font, "hhea");
    Put16(font, hhea + 4, ascent);
    Put16(font, hhea + 6, -descent);
}

// Every character of a hostile font as wide as `advance` font units (hhea's widest advance too).
inline void SetAdvances(std::string& font, int advance) {
    const size_t hhea = TableOffset(font, "hhea");
    Put16(font, hhea + 10, advance);
    const int metrics = int(uint8_t(font[hhea + 34]) << 8 | uint8_t(font[hhea + 35]));
    const size_t hmtx = TableOffset(font, "hmtx");
    for (int i = 0; i < metrics; ++i) Put16(font, hmtx + size_t(i) * 4, advance);
}

// Writes the font into the folder and adds it to fontconfig's fonts of this program.
inline platform::FontFace Install(const testsupport::TempDir& dir, const std::string& family,
                                  const std::string& bytes) {
    const std::string path = dir.Write(family + ".ttf", bytes);
    FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()));
    platform::FontFace face;
    face.family = family;
    face.file = path;
    face.names = {family};
    return face;
}

// Forgets the fonts that Install added.
inline void Uninstall() { FcConfigAppFontClear(FcConfigGetCurrent()); }

}  // namespace fontfixture
