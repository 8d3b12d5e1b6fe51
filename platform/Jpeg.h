#pragma once
// JPEG decoding through libjpeg, for pictures that the pages turn into printer graphics.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct RgbPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;   // Width * Height pixels, 3 bytes each (R, G, B), top row first
};

// Bounds for an outside picture: its size in pixels, checked from the header before anything
// is decoded; the number of scans, counted before decoding (every scan of a progressive picture
// is a pass over the whole picture, and encoders write a few tens); and the memory the decoder
// may take for its own work (a progressive picture keeps all its coefficients, 6 bytes a pixel
// in colour). The default memory holds any colour picture within the default size; a picture
// that needs more is refused with its size named, not allocated.
struct JpegLimits {
    int MaxWidth = 8192;
    int MaxHeight = 8192;
    long MaxDecoderMemory = 512L * 1024 * 1024;
    int MaxScans = 100;
};

// Decodes JPEG bytes (grey-scale or colour) row by row: start(width, height) once the size is
// known and accepted, then row(y, rgb) for each row from the top, with width * 3 bytes (R, G,
// B). False with a message in *error when the bytes are not a JPEG picture this decoder can read
// within the limits: once the header is read the message names the picture's size and why it
// is refused. Never exits the process.
bool DecodeJpegRows(const std::string& bytes, const JpegLimits& limits, const std::function<void(int, int)>& start,
                    const std::function<void(int, const uint8_t*)>& row, std::string* error = nullptr);

// The whole picture at once, within the default limits.
bool DecodeJpeg(const std::string& bytes, RgbPicture& picture, std::string* error = nullptr);

}  // namespace platform
