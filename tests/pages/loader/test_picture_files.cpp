// Pictures from outside: run-length compressed and top-down bitmaps read as the platform's
// picture loader reads them, malformed run-length data refused without reading past it, and
// pictures larger than a label can use refused from their header, before decoding.
#include "pages/loader/MonoBitmap.h"
#include "platform/Jpeg.h"
#include "tests/support/JpegSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::kGreyProgressiveJpeg;
using testsupport::WithJpegSize;

// An 8 x 8 white grey-scale JPEG (baseline, 160 bytes) and its progressive form, and a
// progressive colour one without chroma subsampling.
const std::string kGreyJpeg(
    "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB\x00\x43"
    "\x00\x10\x0B\x0C\x0E\x0C\x0A\x10\x0E\x0D\x0E\x12\x11\x10\x13\x18\x28\x1A\x18\x16\x16\x18\x31\x23"
    "\x25\x1D\x28\x3A\x33\x3D\x3C\x39\x33\x38\x37\x40\x48\x5C\x4E\x40\x44\x57\x45\x37\x38\x50\x6D\x51"
    "\x57\x5F\x62\x67\x68\x67\x3E\x4D\x71\x79\x70\x64\x78\x5C\x65\x67\x63\xFF\xC0\x00\x0B\x08\x00\x08"
    "\x00\x08\x01\x01\x11\x00\xFF\xC4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x07\xFF\xC4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x40\x7F\xFF\xD9",
    160);
const std::string kColourProgressiveJpeg(
    "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB\x00\x43"
    "\x00\x10\x0B\x0C\x0E\x0C\x0A\x10\x0E\x0D\x0E\x12\x11\x10\x13\x18\x28\x1A\x18\x16\x16\x18\x31\x23"
    "\x25\x1D\x28\x3A\x33\x3D\x3C\x39\x33\x38\x37\x40\x48\x5C\x4E\x40\x44\x57\x45\x37\x38\x50\x6D\x51"
    "\x57\x5F\x62\x67\x68\x67\x3E\x4D\x71\x79\x70\x64\x78\x5C\x65\x67\x63\xFF\xDB\x00\x43\x01\x11\x12"
    "\x12\x18\x15\x18\x2F\x1A\x1A\x2F\x63\x42\x38\x42\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
    "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
    "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\xFF\xC2\x00\x11\x08\x00\x08\x00\x08\x03"
    "\x01\x11\x00\x02\x11\x01\x03\x11\x01\xFF\xC4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x06\xFF\xC4\x00\x14\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\xFF\xDA\x00\x0C\x03\x01\x00\x02\x10\x03\x10\x00\x00\x01\x40\x7F\xFF\xC4\x00"
    "\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xDA\x00\x08\x01"
    "\x01\x00\x01\x05\x02\x7F\xFF\xC4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xFF\xDA\x00\x08\x01\x03\x01\x01\x3F\x01\x7F\xFF\xC4\x00\x14\x11\x01\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xDA\x00\x08\x01\x02\x01\x01\x3F\x01\x7F"
    "\xFF\xC4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xDA"
    "\x00\x08\x01\x01\x00\x06\x3F\x02\x7F\xFF\xC4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x21\x7F\xFF\xDA\x00\x0C\x03\x01"
    "\x00\x02\x00\x03\x00\x00\x00\x10\x1F\xFF\xC4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\xFF\xDA\x00\x08\x01\x03\x01\x01\x3F\x10\x7F\xFF\xC4\x00\x14\x11\x01"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xDA\x00\x08\x01\x02\x01\x01"
    "\x3F\x10\x7F\xFF\xC4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x10\x7F\xFF\xD9",
    518);

std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A BMP file: the 40-byte header, a palette of black and white entries ('B' or 'W' per
// index) and the pixel data as given. The image size field holds the data's length.
std::string Bmp(int width, int height, int bpp, int compression, const std::string& palette, const std::string& data) {
    const uint32_t offset = 14 + 40 + 4 * uint32_t(palette.size());
    std::string b = "BM" + Le(offset + uint32_t(data.size()), 4) + Le(0, 4) + Le(offset, 4);
    b += Le(40, 4) + Le(uint32_t(width), 4) + Le(uint32_t(height), 4) + Le(1, 2) + Le(uint32_t(bpp), 2);
    b += Le(uint32_t(compression), 4) + Le(uint32_t(data.size()), 4) + Le(0, 4) + Le(0, 4);
    b += Le(uint32_t(palette.size()), 4) + Le(0, 4);
    for (char entry : palette) b += entry == 'W' ? std::string("\xFF\xFF\xFF\0", 4) : std::string(4, '\0');
    return b + data;
}

// The picture as rows from the top, "W" for white and "." for black.
std::vector<std::string> Rows(const mono::Bitmap& bitmap) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height; ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width; ++x) row += bitmap.White[size_t(y) * size_t(bitmap.Width) + size_t(x)] ? 'W' : '.';
        rows.push_back(row);
    }
    return rows;
}

using R = std::vector<std::string>;
const std::string kRle8 = "BWBW";   // index 1 and 3 white
const std::string kRle4 = "BW";

}  // namespace

TEST(PictureFiles, RunLengthAndTopDownBitmapsReadAsTheLoaderReadsThem) {
    struct Case {
        const char* name;
        std::string bytes;
        R rows;
    } cases[] = {
        {"RLE8: run, line end, literal of odd length, delta, end of bitmap",
         Bmp(4, 3, 8, 1, kRle8,
             std::string("\x03\x01\x00\x00"                       // bottom row: 3 white, x=3 never written
                         "\x00\x03\x01\x00\x03\x00\x01\x03\x00\x00"   // literal 1 0 3 (padded), run 1 x 3
                         "\x00\x02\x02\x00\x02\x01\x00\x01",         // move 2 right, 2 white, end
                         22)),
         {"..WW", "W.WW", "WWW."}},
        {"RLE8: delta up a row, line end, run",
         Bmp(4, 3, 8, 1, kRle8, std::string("\x02\x01\x00\x02\x01\x01\x01\x03\x00\x00\x04\x01\x00\x01", 14)),
         {"WWWW", "...W", "WW.."}},
        {"RLE8: a run past the row's end is cut, not wrapped; no end marker",
         Bmp(4, 2, 8, 1, kRle8, std::string("\x05\x01\x00\x00\x01\x03", 6)), {"W...", "WWWW"}},
        {"RLE4: alternating halves, odd literal, missing end marker",
         Bmp(4, 2, 4, 2, kRle4, std::string("\x03\x10\x00\x00\x00\x03\x01\x10\x01\x10", 10)), {".WWW", "W.W."}},
        {"RLE4: odd run then literal of 5 with padding",
         Bmp(6, 1, 4, 2, kRle4, std::string("\x01\x10\x00\x05\x01\x01\x00\x00\x00\x01", 10)), {"W.W.W."}},
        {"8 bit top-down", Bmp(2, -2, 8, 0, "BW", std::string("\x01\x00\0\0\x00\x01\0\0", 8)), {"W.", ".W"}},
        {"24 bit top-down", Bmp(1, -2, 24, 0, "", std::string("\xFF\xFF\xFF\0\0\0\0\0", 8)), {"W", "."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rows(mono::FromBmpBytes(c.bytes)), c.rows);
    }
}

TEST(PictureFiles, MalformedRunLengthDataIsRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut inside a pair", Bmp(4, 2, 8, 1, kRle8, std::string("\x02\x01\x03", 3))},
        {"literal past the data", Bmp(4, 2, 8, 1, kRle8, std::string("\x00\x05\x01\x01", 4))},
        {"RLE4 literal past the data", Bmp(8, 1, 4, 2, kRle4, std::string("\x00\x07\x11\x11", 4))},
        {"delta cut", Bmp(4, 2, 8, 1, kRle8, std::string("\x00\x02\x01", 3))},
        {"index past the palette", Bmp(4, 2, 8, 1, kRle8, std::string("\x01\x09\x00\x01", 4))},
        {"literal index past the palette", Bmp(4, 1, 4, 2, kRle4, std::string("\x00\x03\x1F\x10", 4))},
        {"RLE8 at 4 bits per pixel", Bmp(4, 1, 4, 1, kRle4, std::string("\x00\x01", 2))},
        {"RLE4 at 8 bits per pixel", Bmp(4, 1, 8, 2, kRle8, std::string("\x00\x01", 2))},
        {"top-down RLE", Bmp(4, -1, 8, 1, kRle8, std::string("\x04\x01\x00\x01", 4))},
    };
    for (const Case& c : cases) EXPECT_THROW(mono::FromBmpBytes(c.bytes), mono::PictureError) << c.name;
}

// A few bytes that claim a huge picture: refused from the header, whatever the format.
TEST(PictureFiles, PicturesLargerThanALabelAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"JPEG of 16384 x 16384", "bomb.jpg", WithJpegSize(kGreyJpeg, 16384, 16384)},
        {"progressive JPEG of 16384 x 16384", "bomb.jpg", WithJpegSize(kGreyProgressiveJpeg, 16384, 16384)},
        {"JPEG one dot too wide", "wide.jpeg", WithJpegSize(kGreyJpeg, mono::kMaxPictureSide + 1, 8)},
        {"RLE8 bitmap of 16384 x 16384", "bomb.bmp", Bmp(16384, 16384, 8, 1, kRle8, std::string("\x00\x01", 2))},
        {"bitmap one dot too high", "high.bmp", Bmp(8, mono::kMaxPictureSide + 1, 8, 1, kRle8, std::string("\x00\x01", 2))},
        {"bitmap whose name has a dot before its extension", "logo.v2.BMP",
         Bmp(8, mono::kMaxPictureSide + 1, 8, 1, kRle8, std::string("\x00\x01", 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            mono::FromPictureFile(c.file, c.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const mono::PictureError& e) {
            EXPECT_NE(std::string(e.what()).find("larger than a label can use"), std::string::npos) << e.what();
        }
    }
    // The pictures themselves are sound: at their own size they decode.
    EXPECT_EQ(Rows(mono::FromJpegBytes(kGreyJpeg)), R(8, "WWWWWWWW"));
    EXPECT_EQ(Rows(mono::FromJpegBytes(kGreyProgressiveJpeg)), R(8, "WWWWWWWW"));
    EXPECT_EQ(mono::FromBmpBytes(Bmp(mono::kMaxPictureSide, 1, 8, 1, kRle8, std::string("\x00\x01", 2))).Width,
              mono::kMaxPictureSide);
}

// Within the size bound, a progressive colour picture without chroma subsampling keeps 6 bytes
// of coefficients a pixel: one of 8000 x 8000 dots decodes. Under a smaller memory limit it is
// refused before any row, with its size and the memory named, not with the decoder's own text.
TEST(PictureFiles, ProgressiveColourPicturesUpToTheSizeBoundDecode) {
    EXPECT_EQ(Rows(mono::FromJpegBytes(kColourProgressiveJpeg)), R(8, "WWWWWWWW"));
    const std::string large = WithJpegSize(kColourProgressiveJpeg, 8000, 8000);
    const mono::Bitmap bitmap = mono::FromJpegBytes(large);
    EXPECT_EQ(bitmap.Width, 8000);
    EXPECT_EQ(bitmap.Height, 8000);

    bool started = false;
    std::string error;
    const platform::JpegLimits small{mono::kMaxPictureSide, mono::kMaxPictureSide, 64L * 1024 * 1024};
    EXPECT_FALSE(platform::DecodeJpegRows(large, small, [&](int, int) { started = true; }, [](int, const uint8_t*) {},
                                          &error));
    EXPECT_FALSE(started);
    EXPECT_NE(error.find("8000 x 8000"), std::string::npos) << error;
    EXPECT_NE(error.find("64 MiB"), std::string::npos) << error;
    EXPECT_EQ(error.find("Backing store"), std::string::npos) << error;
}

// A progressive picture of the largest size made of thousands of empty scans (each one a pass
// over every block) is refused from its scan count before decoding starts, also when restart
// markers stand in its scans or a segment's length cannot be followed; as many scans as an
// encoder may write still decode.
TEST(PictureFiles, PictureOfMoreScansThanAnEncoderWritesIsRefusedAtOnce) {
    auto withScans = testsupport::WithEmptyScans;
    const std::string large = WithJpegSize(kGreyProgressiveJpeg, 8192, 8192);
    // An APP1 segment whose length field (0) does not even cover itself, right after SOI.
    const std::string shortSegment = large.substr(0, 2) + std::string("\xFF\xE1\x00\x00", 4) + large.substr(2);
    const platform::JpegLimits limits{mono::kMaxPictureSide, mono::kMaxPictureSide, mono::kMaxJpegDecoderMemory};
    const struct {
        const char* what;
        std::string bytes;
        std::string named;   // in the message
    } cases[] = {
        {"1006 scans", withScans(large, 1000), "8192 x 8192 pixels has 1006 scans"},
        {"5006 scans", withScans(large, 5000), "8192 x 8192 pixels has 5006 scans"},
        {"restart markers in the scans", withScans(testsupport::kGreyProgressiveRestartJpeg, 95),
         "32 x 24 pixels has 101 scans"},
        {"a segment length below 2", withScans(shortSegment, 1000), "8192 x 8192 pixels cannot be read: a segment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool started = false;
        std::string error;
        EXPECT_FALSE(platform::DecodeJpegRows(c.bytes, limits, [&](int, int) { started = true; },
                                              [](int, const uint8_t*) {}, &error));
        EXPECT_FALSE(started);
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
    // The picture's own six scans and 94 more: at the bound, it decodes.
    EXPECT_EQ(Rows(mono::FromJpegBytes(withScans(kGreyProgressiveJpeg, 94))), R(8, "WWWWWWWW"));
    EXPECT_THROW(mono::FromJpegBytes(withScans(kGreyProgressiveJpeg, 95)), mono::PictureError);
    EXPECT_EQ(mono::FromJpegBytes(withScans(testsupport::kGreyProgressiveRestartJpeg, 94)).Width, 32);
}
