// USB-disk font files from the soft font and Asian font download files.
#include "pages/loader/udisk/UDiskFonts.h"
#include "printer/ConversionError.h"
#include "tests/pages/loader/udisk/UDiskBytes.h"

#include <gtest/gtest.h>

using namespace udisktest;
using testsupport::TempDir;

namespace {

// One character of a soft font: its code, its place relative to the baseline, its advance, and its
// bitmap rows, each rounded up to whole bytes, so a 13-dot width takes 2 bytes a row.
struct Glyph {
    int code;
    uint16_t left, top, width, height, deltaX;
    std::string rows;   // height rows of (width + 7) / 8 bytes
};

// A soft font download file laid out as the font builder writes it; the font descriptor holds
// ESC "*" in its name area, which must not be taken for a character.
std::string SoftFontFile(char letter, uint16_t baseline, uint16_t pitch, const std::vector<Glyph>& glyphs) {
    // Big-endian fields fill 48 bytes and 16 name bytes follow, making up the 64 bytes that the
    // ESC ")s64W" command announces.
    std::string descriptor = Be16(64) + std::string("\x00\x02\x00\x00", 4) + Be16(baseline) + Be16(16) + Be16(24);
    descriptor += std::string(4, '\0') + Be16(pitch);
    descriptor.resize(48, '\0');
    descriptor += "\x1B*c65E" + std::string(10, 'N');
    // The delete command and the ~J line come before the font header; a file without ~J is
    // refused.
    std::string file = std::string("\r\n~MDELE,") + letter + "\r\n~J" + letter + "\n\x1B)s64W" + descriptor;
    for (const Glyph& g : glyphs) {
        // A 6-byte head and five 16-bit fields make the 16-byte character header, so the ESC "(s"
        // count is 16 plus the row bytes.
        std::string ch = std::string("\x04\x00\x0E\x01\x00\x00", 6) + Be16(g.left) + Be16(g.top) + Be16(g.width) +
                         Be16(g.height) + Be16(g.deltaX);
        file += "\x1B*c" + std::to_string(g.code) + "E\x1B(s" + std::to_string(16 + g.rows.size()) + "W" + ch + g.rows;
    }
    // Text after the last character must not be read as a character.
    return file + "AA\nBB\n";
}

// Each table holds 512 little-endian 16-bit entries, 1024 bytes, indexed by character code.
uint16_t TableEntry(const std::string& data, size_t tableStart, int code) { return U16At(data, tableStart + 2 * code); }

// An Asian font download file as the Asian font dialog writes it: blocks of 1000 bytes, each
// coded with the XOR of its bytes and followed by that value, then "~X5".
std::string AsianFontFile(char letter, int id, const std::string& table, int dots, int halfWidth,
                          const std::string& glyphs) {
    // The head line gives the id, the table name, the dot size twice, the half-width value and the
    // glyph byte count.
    std::string file = "\r\r\r\n~MDELA," + std::to_string(id) + "\r\n~" + letter + "," + std::to_string(id) + "," +
                       table + "," + std::to_string(dots) + "," + std::to_string(dots) + "," +
                       std::to_string(halfWidth) + "," + std::to_string(glyphs.size()) + "\r";
    // At least one block is always written, so no glyph bytes give one empty block with key 0, and
    // a count of exactly 1000 gives a full block followed by an empty one.
    for (size_t at = 0;; at += 1000) {
        const std::string block = glyphs.substr(std::min(at, glyphs.size()), 1000);
        char key = 0;
        for (char c : block) key ^= c;
        for (char c : block) file += static_cast<char>(c ^ key);
        file += key;
        if (block.size() < 1000) break;
    }
    return file + "~X5";
}

// The i / 1000 term shifts the pattern in each block, so the blocks differ and a block taken from
// the wrong place would show up.
std::string GlyphBytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 37 + i / 1000) % 251);
    return s;
}

}  // namespace

TEST(UDiskSoftFont, RecordsTablesAndHeaderByteExact) {
    TempDir dir;
    const std::vector<Glyph> glyphs = {
        {65, 1, 15, 8, 2, 36, "\x18\x3C"},    // one byte per row: each gets a 0x00
        {66, 0, 20, 13, 1, 52, "\xFF\xF8"},   // two bytes per row: nothing added
    };
    clsUDiskSoftFont font(dir.Write("MorvinLoader_VB.Bin", SoftFontFile('B', 20, 10, glyphs)), "VB");

    // Pitch 10 is stored as 10 / 4 = 2. Character A's record holds width 8, height 2, left 1, top
    // 20 - 15 = 5 and advance 36 / 4 = 9, and its one-byte rows are padded to two bytes each.
    std::string data = Be16(10 / 4);
    data += Le16(8) + Le16(2) + Le16(1) + Le16(20 - 15) + Le16(9) + std::string("\x18\x00\x3C\x00", 4);
    data += Le16(13) + Le16(1) + Le16(0) + Le16(0) + Le16(13) + "\xFF\xF8";
    data.resize(512, '\xFF');
    for (int table = 0; table < 2; ++table)
        for (int code = 0; code < 512; ++code) {
            // Records start after the 2-byte pitch: A at offset 2, and B at 2 + 10 + 4 = 16, both
            // in block 0.
            const uint16_t block = 0, offset = code == 65 ? 2 : 16;
            data += (code == 65 || code == 66) ? Le16(table == 0 ? block : offset) : Le16(0xFFFF);
        }
    // Header type 2 with the letter as id; the data is 512 bytes of records and fill plus two
    // 1024-byte tables, 2560 in all.
    EXPECT_EQ(font.FileImage(), (ExpectedHeader{"B", 2, 0x42, 512 + 2560, 2560}.Bytes() + data));
}

// A 16-dot first glyph takes 10 + 2 * rows bytes from offset 2. 509 rows end at 1030, so the
// second record sits in block 1030 / 512 = 2 at offset 6 and ends at 1042. 506 rows end at exactly
// 1024.
TEST(UDiskSoftFont, BlockAndOffsetOfLaterRecordsAndTheFillUpTo512) {
    struct Case {
        const char* what;
        uint16_t firstRows;            // rows of a 16-dot first glyph (2 bytes each)
        size_t recordsEnd;             // data length after the records
        uint16_t secondBlock, secondOffset;
    };
    const Case cases[] = {
        {"second record at 1030: block 2, offset 6", 509, 1042, 2, 6},
        {"records end at 1024: no fill", 506, 1024, 0, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Glyph> glyphs = {{32, 0, 0, 16, c.firstRows, 40, std::string(2u * c.firstRows, '\x5A')}};
        if (c.recordsEnd != 1024) glyphs.push_back({255, 0, 0, 8, 1, 40, "\x81"});
        clsUDiskSoftFont font(dir.Write("f.Bin", SoftFontFile('A', 0, 10, glyphs)), "VA");
        // Records are filled with 0xFF up to the next multiple of 512, then the block table and
        // the offset table follow.
        const size_t padded = (c.recordsEnd + 511) / 512 * 512;
        ASSERT_EQ(font.Data.size(), padded + 2048);
        EXPECT_EQ(font.Data.substr(c.recordsEnd, padded - c.recordsEnd), std::string(padded - c.recordsEnd, '\xFF'));
        EXPECT_EQ(TableEntry(font.Data, padded, 32), 0);
        EXPECT_EQ(TableEntry(font.Data, padded + 1024, 32), 2);
        if (c.recordsEnd != 1024) {
            EXPECT_EQ(TableEntry(font.Data, padded, 255), c.secondBlock);
            EXPECT_EQ(TableEntry(font.Data, padded + 1024, 255), c.secondOffset);
        }
        for (int code : {0, 31, 33, 256, 511}) {
            EXPECT_EQ(TableEntry(font.Data, padded, code), 0xFFFF) << code;
            EXPECT_EQ(TableEntry(font.Data, padded + 1024, code), 0xFFFF) << code;
        }
    }
}

// Code 600 is beyond the 512-entry tables and is dropped; 300 becomes the first record at offset
// 2, with pitch 12 / 4 = 3.
TEST(UDiskSoftFont, CodesBeyondTheTablesAreLeftOut) {
    TempDir dir;
    const std::vector<Glyph> glyphs = {{600, 0, 0, 8, 1, 40, "\x11"}, {300, 0, 0, 8, 1, 40, "\x22"}};
    clsUDiskSoftFont font(dir.Write("f.Bin", SoftFontFile('C', 0, 12, glyphs)), "VC");
    ASSERT_EQ(font.Data.size(), 512u + 2048);
    EXPECT_EQ(font.Data.substr(0, 14), Be16(3) + Le16(8) + Le16(1) + Le16(0) + Le16(0) + Le16(10) + std::string("\x22\x00", 2));
    EXPECT_EQ(TableEntry(font.Data, 512 + 1024, 300), 2);
}

// Block numbers are 16 bits with 0xFFFF for "no character": a character that would start past
// them is refused instead of being written with a wrapped number.
TEST(UDiskSoftFont, CharactersBeyondTheLastBlockNumberAreRefused) {
    TempDir dir;
    // A 4096-dot width takes 512 bytes a row, so the second record starts at 2 + 10 + 512 *
    // height.
    const auto fontWithTallFirstGlyph = [](uint16_t height) {
        return SoftFontFile('E', 0, 10, {{65, 0, 0, 4096, height, 40, std::string(size_t{512} * height, '\x5A')},
                                         {66, 0, 0, 8, 1, 40, "\x11"}});
    };
    clsUDiskSoftFont fits(dir.Write("fits.Bin", fontWithTallFirstGlyph(65000)), "VE");
    // With 65000 rows that start is in block 65000. With 65535 rows it would be block 65535, the
    // value that means "no character".
    EXPECT_EQ(TableEntry(fits.Data, fits.Data.size() - 2048, 66), (2 + 10 + 512 * 65000) / 512);
    EXPECT_THROW(clsUDiskSoftFont(dir.Write("past.Bin", fontWithTallFirstGlyph(65535)), "VE"), UDiskError);
}

TEST(UDiskSoftFont, FilesWithoutTheirMarkersOrCutShortAreRefused) {
    TempDir dir;
    const std::string good = SoftFontFile('D', 0, 10, {{65, 0, 0, 16, 4, 40, std::string(8, '\x7E')}});
    struct Case {
        const char* what;
        std::string file;
        std::string id;
    } cases[] = {
        {"no ~J", std::string("\x1B)s64W") + std::string(64, '\0'), "VD"},
        {"no font header", "\r\n~JD\n" + std::string(80, '\0'), "VD"},
        {"descriptor cut short", "\r\n~JD\n\x1B)s64W" + std::string(30, '\0'), "VD"},
        {"glyph rows cut short", good.substr(0, good.size() - 6 - 3), "VD"},
        {"ID without its letter", good, "V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(clsUDiskSoftFont(dir.Write("f.Bin", c.file), c.id), UDiskError);
    }
}

// The decoded data is a zero byte, the code set, the dot size twice and the half-width as a 32-bit
// value, then the glyph bytes; the header has type 10, the font id and the glyph count.
TEST(UDiskAsianFont, BlocksDecodedBehindTheParameterHead) {
    struct Case {
        const char* what;
        char letter;
        int id;
        std::string table;
        int dots, halfWidth;
        size_t glyphs;
        uint8_t codeSet;
        std::string name;
    };
    const Case cases[] = {
        {"Japanese 24-dot, last block of 4", 'f', 2, "Japan", 24, 1500, 2004, 3, "ABJapan"},
        {"Big5 16-dot, count a multiple of 1000", 'C', 1, "ChinaBig5", 16, 1000, 2000, 1, "AAChinaBig5"},
        {"GB, one short block", 'c', 3, "ChinaGB", 16, 8, 10, 2, "ACChinaGB"},
        {"Korean, no glyph bytes", 'F', 4, "Korean", 24, 0, 0, 4, "ADKorean"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string glyphs = GlyphBytes(c.glyphs);
        clsUDiskAsiaFont font(dir.Write("MorvinLoader_AZ.Bin",
                                        AsianFontFile(c.letter, c.id, c.table, c.dots, c.halfWidth, glyphs)),
                              "AZ" + std::to_string(c.id));
        const std::string data = std::string(1, '\0') + static_cast<char>(c.codeSet) + static_cast<char>(c.dots) +
                                 static_cast<char>(c.dots) + Le32(static_cast<uint32_t>(c.halfWidth)) + glyphs;
        const uint32_t size = static_cast<uint32_t>(data.size());
        EXPECT_EQ(font.FileImage(),
                  (ExpectedHeader{c.name, 10, static_cast<uint16_t>(c.id), size + 512, size,
                                  static_cast<uint32_t>(c.glyphs)}.Bytes() + data));
    }
}

TEST(UDiskAsianFont, BadHeaderLinesAndShortFiles) {
    TempDir dir;
    const std::string good = AsianFontFile('f', 2, "Japan", 16, 100, GlyphBytes(1200));
    // A dot size that is not a number or an empty id fails as a ConversionError; a short head
    // line, a file with no head, or cut glyph data fail as UDiskError.
    EXPECT_THROW(clsUDiskAsiaFont(dir.Write("a.Bin", "\r\n~f,2,Japan,1x,16,100,1200\r" + std::string(1300, '\0')), ""),
                 ConversionError);
    EXPECT_THROW(clsUDiskAsiaFont(dir.Write("b.Bin", "\r\n~f,,Japan,16,16,100,1200\r" + std::string(1300, '\0')), ""),
                 ConversionError);
    EXPECT_THROW(clsUDiskAsiaFont(dir.Write("c.Bin", "\r\n~f,2,Japan,16,16\r"), ""), UDiskError);
    EXPECT_THROW(clsUDiskAsiaFont(dir.Write("d.Bin", "\r\n~MDELA,2\r\n~X5"), ""), UDiskError);
    EXPECT_THROW(clsUDiskAsiaFont(dir.Write("e.Bin", good.substr(0, good.size() - 300)), ""), UDiskError);
}

TEST(UDiskAsianFont, SplitText) {
    struct Case {
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"2,Japan,16", {"2", "Japan", "16"}},
        {"a,,b,", {"a", "", "b", ""}},
    };
    // The output vector is replaced, not appended to, and the count returned equals its size; an
    // empty text gives no parts, while a trailing separator gives an empty last part.
    for (const Case& c : cases) {
        std::vector<std::string> parts = {"stale"};
        EXPECT_EQ(clsUDiskAsiaFont::SplitText(",", c.text, parts), static_cast<int>(c.parts.size()));
        EXPECT_EQ(parts, c.parts) << c.text;
    }
}
