/*
 * Turns BMP and JPEG picture bytes into a one-bit white-or-black Bitmap, and writes such a Bitmap
 * back out as a 1-bit BMP. FromPictureFile picks the reader by the path's lowercased extension.
 * FromBmpBytes parses the header itself and checks each size against the buffer before it reads
 * pixels. It maps every pixel to white through IsWhite, either through a palette of booleans per
 * index or from direct colour channels, and hands run-length data to DecodeRunLength.
 * FromJpegBytes lets the platform decoder stream rows straight into the bitmap under fixed limits.
 * Every reader stores rows from the top, whatever the file's own row order, and every unreadable
 * input ends in PictureError.
 */
#include "pages/loader/MonoBitmap.h"

#include "platform/Jpeg.h"

#include <algorithm>
#include <cctype>

namespace mono {

namespace {

// Little-endian read of two bytes; the caller must already know that at + 1 lies inside the
// buffer. U32 joins two such halves, low half first.
uint32_t U16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// Appends the low byte first, the byte order of every BMP field ToBmpBytes writes.
void Put16(std::string& b, uint32_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// One message for every structural fault. Being noreturn, it can end a branch where a value would
// otherwise be needed.
[[noreturn]] void Invalid() { throw PictureError("Bitmap image is not valid"); }

// Runs on the header's dimensions before any pixel vector is allocated, so an oversized picture
// costs no memory.
void CheckPictureSize(int64_t width, int64_t height) {
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        throw PictureError("Picture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is larger than a label can use (at most " + std::to_string(kMaxPictureSide) +
                           " x " + std::to_string(kMaxPictureSide) + ")");
}

// The BMP compression codes for 8-bit and 4-bit run-length data.
constexpr uint32_t kRle8 = 1, kRle4 = 2;

// Run-length compressed pixels (bottom-up rows), read as the platform's picture loader reads
// them: a pair (n, c) is n pixels of index c (for 4 bits the two halves of c in turn); the pair
// (0, 0) ends a line, (0, 1) the bitmap, (0, 2) moves right and up by the next two bytes, and
// (0, n >= 3) is followed by n literal pixels padded to 16 bits. Pixels beyond a row's end are
// dropped, pixels never written keep palette index 0, and data that ends without the end
// marker ends the bitmap there. Data cut inside a pair, a move or a literal run is refused.
void DecodeRunLength(const std::string& b, size_t at, size_t end, uint32_t bpp, Bitmap& bitmap,
                     const std::vector<bool>& palette) {
    // x and y are the write position. They only grow, through runs, line ends and moves, so a move
    // past the last row simply ends the loop.
    const int64_t width = bitmap.Width, height = bitmap.Height;
    int64_t x = 0, y = 0;   // y counts rows from the bottom
    // A palette index past the palette is refused. Pixels at x >= width are dropped but still
    // advance x, so the rest of that run is dropped too. File row y from the bottom lands in
    // stored row height - 1 - y; for example, y 0 of a 4-row picture fills row 3.
    auto put = [&](uint32_t index) {
        if (index >= palette.size()) Invalid();
        if (x < width) bitmap.White[size_t((height - 1 - y) * width + x)] = palette[index];
        ++x;
    };
    // For 4 bits per pixel, even positions take the high nibble and odd positions the low one. A
    // run of 3 with code 0x12 gives indices 1, 2, 1.
    auto pixel = [bpp](uint8_t byte, size_t i) -> uint32_t {
        return bpp == 8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0F);
    };
    // Ends when every row is done or the data runs out; running out without the end marker is
    // accepted.
    while (y < height && at < end) {
        if (end - at < 2) Invalid();
        const uint8_t count = static_cast<uint8_t>(b[at]), code = static_cast<uint8_t>(b[at + 1]);
        at += 2;
        if (count > 0) {
            for (size_t i = 0; i < count; ++i) put(pixel(code, i));
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            return;
        } else if (code == 2) {
            if (end - at < 2) Invalid();
            x += static_cast<uint8_t>(b[at]);
            y += static_cast<uint8_t>(b[at + 1]);
            at += 2;
        } else {
            // A literal run needs one byte per pixel at 8 bits and half a byte, rounded up, at 4
            // bits. Five 4-bit pixels need 3 bytes, and the skip rounds that up to the 16-bit
            // boundary, 4 bytes, capped at end so at never passes it.
            const size_t bytes = bpp == 8 ? code : (code + 1u) / 2;
            if (end - at < bytes) Invalid();
            for (size_t i = 0; i < code; ++i) put(pixel(static_cast<uint8_t>(b[at + (bpp == 8 ? i : i / 2)]), i));
            at += std::min(end - at, (bytes + 1) & ~size_t{1});
        }
    }
}

// Value of a masked channel scaled to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    // A zero mask means the channel is absent and reads as 0.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

// Yields the extension with its dot, lowercased byte by byte. It is empty when there is no dot or
// the last dot belongs to a directory, as in "dir.v/file".
std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

// BT.601 weights scaled by 1000 in integers. The threshold 128 * 1000 makes grey 128,128,128 white
// (exactly 128000) and grey 127 black.
bool IsWhite(uint8_t red, uint8_t green, uint8_t blue) {
    return 299u * red + 587u * green + 114u * blue >= 128u * 1000u;
}

// 26 bytes cover the signature and every core-header field read below, up to offset 25.
Bitmap FromBmpBytes(const std::string& b) {
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') Invalid();
    const uint32_t dataOffset = U32(b, 10);
    const uint32_t headerSize = U32(b, 14);
    int64_t width, height;
    uint32_t bpp, compression = 0, colorsUsed = 0;
    size_t paletteEntry = 4;
    // The 12-byte core header carries 16-bit dimensions and 3-byte palette entries. Its height is
    // read signed, so a negative value means top-down here too.
    if (headerSize == 12) {   // OS/2 core header
        width = U16(b, 18);
        height = static_cast<int16_t>(U16(b, 20));
        bpp = U16(b, 24);
        paletteEntry = 3;
    } else {
        // Other headers must be at least 40 bytes long and lie wholly in the buffer; their 32-bit
        // width and height are signed.
        if (headerSize < 40 || b.size() < 14 + size_t{headerSize}) Invalid();
        width = static_cast<int32_t>(U32(b, 18));
        height = static_cast<int32_t>(U32(b, 22));
        bpp = U16(b, 28);
        compression = U32(b, 30);
        colorsUsed = U32(b, 46);
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    // Runs after the top-down flip, so only zero or negative widths and zero heights reach
    // Invalid.
    if (width <= 0 || height <= 0) Invalid();
    CheckPictureSize(width, height);
    const bool runLength = compression == kRle8 || compression == kRle4;
    // Run-length data is only defined bottom-up, 8 bits for RLE8 and 4 for RLE4.
    if (runLength && (topDown || bpp != (compression == kRle8 ? 8u : 4u))) Invalid();

    uint32_t masks[3] = {0, 0, 0};
    // The three masks sit at offset 54: inside the header when it is 52 bytes or longer, or right
    // after a 40-byte header.
    if (compression == 3 && (bpp == 16 || bpp == 32)) {   // BI_BITFIELDS
        const size_t at = headerSize >= 52 ? 14 + 40 : 14 + size_t{headerSize};
        if (b.size() < at + 12) Invalid();
        for (int i = 0; i < 3; ++i) masks[i] = U32(b, at + 4 * i);
    } else if (compression != 0 && !runLength) {
        throw PictureError("Compressed bitmaps are not supported");
    } else if (bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }

    std::vector<bool> palette;   // white per palette index
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        // A colour count of 0 means the full 2^bpp entries. Palette entries are stored blue,
        // green, red, which is why the bytes are passed in reverse.
        const uint32_t count = colorsUsed ? colorsUsed : (1u << bpp);
        if (count > 256) Invalid();
        const size_t at = 14 + size_t{headerSize} + (compression == 3 ? 12 : 0);
        if (b.size() < at + count * paletteEntry) Invalid();
        for (uint32_t i = 0; i < count; ++i) {
            const size_t e = at + i * paletteEntry;
            palette.push_back(IsWhite(static_cast<uint8_t>(b[e + 2]), static_cast<uint8_t>(b[e + 1]),
                                      static_cast<uint8_t>(b[e])));
        }
    } else if (bpp != 16 && bpp != 24 && bpp != 32) {
        Invalid();
    }

    // Rows are padded to whole 4-byte words: 10 pixels at 24 bits give (240 + 31) / 32 * 4 = 32
    // bytes. Uncompressed data must hold every row, while run-length data only needs its offset
    // inside the buffer.
    const uint64_t rowBytes = (uint64_t(width) * bpp + 31) / 32 * 4;
    if (dataOffset > b.size() || (!runLength && rowBytes * uint64_t(height) > b.size() - dataOffset)) Invalid();

    Bitmap bitmap;
    bitmap.Width = static_cast<int>(width);
    bitmap.Height = static_cast<int>(height);
    if (runLength) {
        // The header's image size bounds the run-length data when it is nonzero and fits;
        // otherwise the data runs to the buffer's end.
        const uint32_t imageSize = U32(b, 34);
        const size_t end = imageSize != 0 && imageSize < b.size() - dataOffset ? dataOffset + imageSize : b.size();
        // Pixels the runs never write keep the colour of palette index 0.
        bitmap.White.assign(uint64_t(width) * uint64_t(height), palette.empty() ? false : palette[0]);
        DecodeRunLength(b, dataOffset, end, bpp, bitmap, palette);
        return bitmap;
    }
    bitmap.White.resize(uint64_t(width) * uint64_t(height));
    for (int64_t y = 0; y < height; ++y) {
        // A bottom-up file stores its last row first, so stored row y reads file row height - 1 -
        // y.
        const size_t row = dataOffset + size_t((topDown ? y : height - 1 - y) * rowBytes);
        for (int64_t x = 0; x < width; ++x) {
            bool white;
            if (bpp <= 8) {
                const uint64_t bit = uint64_t(x) * bpp;
                const uint8_t byte = static_cast<uint8_t>(b[row + bit / 8]);
                // Pixels are packed from the high bit. At 4 bits, x 1 sits at bit 4, so the shift
                // is 0 and the low nibble is read; at 1 bit, x 0 shifts by 7.
                const uint32_t index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (index >= palette.size()) Invalid();
                white = palette[index];
            } else if (bpp == 24) {
                const size_t p = row + size_t(x) * 3;
                white = IsWhite(static_cast<uint8_t>(b[p + 2]), static_cast<uint8_t>(b[p + 1]),
                                static_cast<uint8_t>(b[p]));
            } else {
                // 16- and 32-bit pixels go through the masks, while 24-bit pixels are read as
                // blue, green, red.
                const uint32_t pixel = bpp == 16 ? U16(b, row + size_t(x) * 2) : U32(b, row + size_t(x) * 4);
                white = IsWhite(Channel(pixel, masks[0]), Channel(pixel, masks[1]), Channel(pixel, masks[2]));
            }
            bitmap.White[size_t(y * width + x)] = white;
        }
    }
    return bitmap;
}

Bitmap FromJpegBytes(const std::string& bytes) {
    Bitmap bitmap;
    std::string error;
    // Bounds the picture's sides and the decoder's own memory, so oversized or costly pictures
    // fail inside the decoder.
    const platform::JpegLimits limits{kMaxPictureSide, kMaxPictureSide, kMaxJpegDecoderMemory};
    // Rows go straight into the 1-bit picture: no colour copy of the whole picture is made.
    const bool decoded = platform::DecodeJpegRows(
        bytes, limits,
        [&bitmap](int width, int height) {
            // The size callback runs before any row, and sets the dimensions and an all-black
            // pixel vector that the row callback then fills.
            bitmap.Width = width;
            bitmap.Height = height;
            bitmap.White.assign(size_t(width) * size_t(height), false);
        },
        [&bitmap](int y, const uint8_t* rgb) {
            const size_t row = size_t(y) * size_t(bitmap.Width);
            for (int x = 0; x < bitmap.Width; ++x, rgb += 3) bitmap.White[row + size_t(x)] = IsWhite(rgb[0], rgb[1], rgb[2]);
        },
        &error);
    // The decoder's own error text is carried in the message.
    if (!decoded) throw PictureError("JPEG error: " + error);
    return bitmap;
}

// An empty extension throws with an empty pair of brackets in the message.
Bitmap FromPictureFile(const std::string& path, const std::string& bytes) {
    const std::string ext = LowerExtension(path);
    if (ext == ".bmp") return FromBmpBytes(bytes);
    if (ext == ".jpg" || ext == ".jpeg") return FromJpegBytes(bytes);
    throw PictureError("Unknown picture file extension (" + ext + ")");
}

std::string ToBmpBytes(const Bitmap& bitmap) {
    // 1-bit rows padded to 4 bytes: width 33 gives (33 + 31) / 32 * 4 = 8 bytes.
    const uint32_t rowBytes = (uint32_t(bitmap.Width) + 31) / 32 * 4;
    const uint32_t imageSize = rowBytes * uint32_t(bitmap.Height);
    // 14-byte file header, 40-byte info header and two 4-byte palette entries.
    const uint32_t offset = 14 + 40 + 8;
    std::string b;
    b.reserve(offset + imageSize);
    b += "BM";
    Put32(b, offset + imageSize);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(bitmap.Width));
    Put32(b, uint32_t(bitmap.Height));
    // One plane, 1 bit per pixel, no compression, the image size, zero resolution, and 2 colours
    // used and important.
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, 0);
    Put32(b, imageSize);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 2);
    Put32(b, 2);
    Put32(b, 0x00000000);   // black
    Put32(b, 0x00FFFFFF);   // white
    // A positive height means bottom-up, so the bottom stored row is written first.
    for (int y = bitmap.Height - 1; y >= 0; --y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < bitmap.Width; ++x)
            if (bitmap.White[size_t(y) * size_t(bitmap.Width) + size_t(x)])
                row[size_t(x) / 8] = static_cast<char>(row[size_t(x) / 8] | (0x80 >> (x % 8)));
        b += row;
    }
    return b;
}

}  // namespace mono
