#pragma once
// Pictures to 1-bit Windows bitmaps for the printer's graphics memory: our own BMP reader
// (uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel) and writer, JPEG through the platform.
// Plain C++.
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
