#pragma once
// Pictures to 1-bit Windows bitmaps for the printer's graphics memory: our own BMP reader
// (1, 4, 8, 16, 24 and 32 bits per pixel, bottom-up or top-down, and run-length compressed
// 4 and 8 bits per pixel) and writer, JPEG through the platform. Plain C++.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace mono {

// A picture that cannot be read, with the class library's message.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& message) : std::runtime_error(message) {}
};

// The largest picture a label can use, in dots on either side. The widest print head the
// printers report is 2592 dots (8.64 in at 300 dpi); at 600 dpi that width is 5184 dots, and
// 8192 dots leave room for it and for labels up to 13.6 in long at 600 dpi. Larger pictures are
// refused from their header, before any pixel is decoded.
constexpr int kMaxPictureSide = 8192;
// What the JPEG decoder may allocate for its own work (progressive pictures keep every
// coefficient, 6 bytes a pixel in colour): enough for any progressive colour picture of up to
// 8192 x 8192 dots (384 MiB and the decoder's buffers).
constexpr long kMaxJpegDecoderMemory = 512L * 1024 * 1024;

// One bit per pixel, true for white; rows from the top.
struct Bitmap {
    int Width = 0;
    int Height = 0;
    std::vector<bool> White;
};

// A colour is white when its luminance (ITU-R BT.601 weights) is at least half of full scale.
bool IsWhite(uint8_t red, uint8_t green, uint8_t blue);

Bitmap FromBmpBytes(const std::string& bytes);    // throws PictureError
Bitmap FromJpegBytes(const std::string& bytes);   // throws PictureError

// The file's picture by its extension (".bmp", ".jpg", ".jpeg", any letter case); other
// extensions throw PictureError.
Bitmap FromPictureFile(const std::string& path, const std::string& bytes);

// A bottom-up 1-bit BMP file with the palette black (index 0) and white (index 1).
std::string ToBmpBytes(const Bitmap& bitmap);

}  // namespace mono
