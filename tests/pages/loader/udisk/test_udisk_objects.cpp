// USB-disk files for labels, text files, databases, bitmaps and TrueType downloads.
#include "pages/loader/udisk/UDiskObjects.h"
#include "tests/pages/loader/udisk/UDiskBytes.h"

#include <gtest/gtest.h>

using namespace udisktest;
using testsupport::TempDir;

namespace {

// A 1-bit bitmap file: BITMAPINFOHEADER, two palette entries, then the stored rows as given.
std::string Bmp(int32_t width, int32_t height, const std::string& rows) {
    // Width and height go in as raw 32-bit values, so a negative height, which marks rows stored
    // top-down, is written in two's complement.
    std::string info = Le32(40) + Le32(static_cast<uint32_t>(width)) + Le32(static_cast<uint32_t>(height));
    // The header gives one plane, one bit per pixel, no compression, an image size equal to the
    // bytes given, and 2835 pixels per metre on both axes.
    info += Le16(1) + Le16(1) + Le32(0) + Le32(static_cast<uint32_t>(rows.size())) + Le32(2835) + Le32(2835);
    info += Le32(2) + Le32(0);
    // Palette entry 0 is black and entry 1 is white, so a set bit in the stored rows is a white
    // pixel.
    const std::string palette = std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
    // Pixel data starts at 62, after the 14-byte file header, the 40-byte info header and the
    // 8-byte palette.
    const uint32_t offset = 14 + 40 + 8;
    // The Le32(0) covers the two reserved 16-bit words of the file header.
    return "BM" + Le32(offset + static_cast<uint32_t>(rows.size())) + Le32(0) + Le32(offset) + info + palette + rows;
}

// Each value is cut to one char, so only 0..255 keep their meaning.
std::string B(std::initializer_list<unsigned> bytes) {
    std::string s;
    for (unsigned b : bytes) s += static_cast<char>(b);
    return s;
}

}  // namespace

TEST(UDiskObjects, TextAndDatabaseKeepTheirBytes) {
    TempDir dir;
    // The explicit length 16 keeps the zero byte and everything after it, where the literal alone
    // would end.
    const std::string text("line 1\r\n\x00\xFFline 2", 16);
    const std::string src = dir.Write("a.txt", text);

    clsUDiskTxt txt(src, "NOTE");
    txt.SaveToFile(dir.File("NOTE.TXT"));
    EXPECT_EQ(TempDir::Read(dir.File("NOTE.TXT")),
              (ExpectedHeader{"NOTE", 0, 0xFFFF, 512 + 16, 16}.Bytes() + text));

    clsUDiskDBF dbf(src, "DATA");
    dbf.SaveToFile(dir.File("DATA.DBF"));
    // The same bytes saved as a database also come out unchanged, but with type 6 and ID 0 in
    // place of the text file's 0 and 0xFFFF.
    EXPECT_EQ(TempDir::Read(dir.File("DATA.DBF")), (ExpectedHeader{"DATA", 6, 0, 512 + 16, 16}.Bytes() + text));
}

TEST(UDiskObjects, LabelIsCutBeforeItsLastE) {
    struct Case {
        const char* what;
        std::string file;
        std::string data;
    };
    // The cut falls before the last E byte anywhere in the file, even inside a quoted text. An E
    // at offset 0 is no cut point, so a file that starts with its only E is kept whole.
    const Case cases[] = {
        {"format end on its own line", "AB\r\nE\r\n", "AB\r\n"},
        {"only E is the first byte", "E\r\nxyz", "E\r\nxyz"},
        {"no E", "^L\r\nDx\r\n", "^L\r\nDx\r\n"},
        {"E in a text after the last format", "^L\r\nE\r\nAT,\"BYE\"\r\n", "^L\r\nE\r\nAT,\"BY"},
        {"empty file", "", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsUDiskLabel label(dir.Write("in.lbl", c.file), "LABEL1");
        const uint32_t size = static_cast<uint32_t>(c.data.size());
        // Labels carry type 5 and ID 0xFFFF, and both sizes count only the kept bytes.
        EXPECT_EQ(label.FileImage(), (ExpectedHeader{"LABEL1", 5, 0xFFFF, size + 512, size}.Bytes() + c.data));
    }
}

TEST(UDiskObjects, BitmapRowsInvertedMaskedAndPadded) {
    struct Case {
        const char* what;
        int32_t width, height;
        std::string storedRows;
        std::string data;
    };
    // In the first case, the first stored row 12 34 5F inverts to ED CB A0 and comes out first;
    // its last byte is masked by F0 because 20 bits use four of the third byte. Each row is padded
    // to an even 4 bytes, and the next row 00 FF 0F becomes FF 00 F0 00. Bytes past the row width,
    // such as 6, 7 and 8 in the last case, are dropped.
    const Case cases[] = {
        {"20 x 2: three row bytes and a pad byte, mask F0", 20, 2,
         B({0x12, 0x34, 0x5F, 0xAA, 0x00, 0xFF, 0x0F, 0x00}),
         B({0x00, 0x00, 0x1C, 0x00, 0x02, 0xED, 0xCB, 0xA0, 0x00, 0xFF, 0x00, 0xF0, 0x00, 0x00, 0x00})},
        {"16 x 1: two row bytes, mask FF", 16, 1, B({0xF0, 0x0F, 0x55, 0x55}),
         B({0x00, 0x00, 0x10, 0x00, 0x01, 0x0F, 0xF0, 0x00, 0x00})},
        {"16 x 1 stored top-down", 16, -1, B({0xF0, 0x0F, 0x55, 0x55}),
         B({0x00, 0x00, 0x10, 0x00, 0x01, 0x0F, 0xF0, 0x00, 0x00})},
        {"1 x 1: mask 80, width field 9", 1, 1, B({0x00, 0x00, 0x00, 0x00}),
         B({0x00, 0x00, 0x09, 0x00, 0x01, 0x80, 0x00, 0x00, 0x00})},
        {"40 x 1: five bytes, stored in eight", 40, 1, B({1, 2, 3, 4, 5, 6, 7, 8}),
         B({0x00, 0x00, 0x30, 0x00, 0x01, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0x00, 0x00, 0x00})},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsUDiskBmp bmp(dir.Write("in.bmp", Bmp(c.width, c.height, c.storedRows)), "Logo");
        bmp.SaveToFile(dir.File("Logo.IMG"));
        const std::string file = TempDir::Read(dir.File("Logo.IMG"));
        // The data is two zero bytes, the 16-bit width field, one row-count byte, the rows, then
        // two zero bytes. The width field adds the pad byte's 8 bits: 20 + 8 = 28 (0x1C), 1 + 8 =
        // 9 and 40 + 8 = 48, while 16, with its even two bytes, stays 16. A height of -1 gives a
        // row count of 1.
        const uint32_t dataSize = static_cast<uint32_t>(c.data.size());
        // The header gives a file size two below the length written.
        EXPECT_EQ(file, (ExpectedHeader{"Logo", 1, 0, dataSize + 510, dataSize, 0, 3}.Bytes() + c.data));
    }
}

TEST(UDiskObjects, BitmapThatIsNotOneOrEndsEarlyIsRefused) {
    TempDir dir;
    // A file that does not start with BM is refused even when it is long enough to hold the
    // headers.
    EXPECT_THROW(clsUDiskBmp(dir.Write("a.bmp", "GIF89a" + std::string(40, '\0')), "a"), UDiskError);
    // Two bytes end before any header field can be read.
    EXPECT_THROW(clsUDiskBmp(dir.Write("b.bmp", "BM"), "b"), UDiskError);
    // Two rows promised, one stored.
    EXPECT_THROW(clsUDiskBmp(dir.Write("c.bmp", Bmp(20, 2, B({1, 2, 3, 0}))), "c"), UDiskError);
    // A width the 16-bit width field cannot hold.
    EXPECT_THROW(clsUDiskBmp(dir.Write("d.bmp", Bmp(70000, 0, "")), "d"), UDiskError);
}

TEST(UDiskObjects, TrueTypeFontAndTableFromTheirDownloadFiles) {
    struct Case {
        const char* what;
        std::string head;
        size_t bodySize;
        ExpectedHeader header;
    };
    // The header comes from the ~H line: its name field AArial becomes AAArial, ID 0x41 is the
    // code of the letter A, and type 4 marks a font while 3 marks a table. The last three values
    // hold 512 plus the count, then the count twice.
    const Case cases[] = {
        {"font A Arial", "\r\n~MDELC,A\r\n~H,TTF,AArial,1000\r", 1000, {"AAArial", 4, 0x41, 1512, 1000, 1000}},
        {"table B MyTable", "\r\n~MDELB,B\r\n~H,TTF_TABLE,BMyTable,52\r", 52, {"BBMyTable", 3, 0x42, 564, 52, 52}},
        {"digits in the name", "\r\n~MDELC,C\r\n~H,TTF,CFont2 B,7\r", 7, {"CCFont2 B", 4, 0x43, 519, 7, 7}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body;
        // In the 1000-byte body, byte 75 is 525 % 256 = 13, a CR, so only the CR that closes the
        // ~H line may end the command part.
        for (size_t i = 0; i < c.bodySize; ++i) body += static_cast<char>(i * 7 % 256);   // holds CR bytes too
        // The name passed in plays no part; the header name comes from the file.
        clsUDiskTTF ttf(dir.Write("font.Bin", c.head + body), "ignored");
        EXPECT_EQ(ttf.FileImage(), c.header.Bytes() + body);
    }
    // A file with no ~H line is refused when the object is built.
    EXPECT_THROW(clsUDiskTTF(dir.Write("plain.Bin", "no header line here\r\n"), "x"), UDiskError);
}
