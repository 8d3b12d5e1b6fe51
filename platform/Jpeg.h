#pragma once
// JPEG decoding through libjpeg, for pictures that the pages turn into printer graphics.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RgbPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;   // Width * Height pixels, 3 bytes each (R, G, B), top row first
};

// Decodes JPEG bytes (grey-scale or colour). False with the decoder's message in *error when
// the bytes are not a JPEG picture this decoder can read; never exits the process.
bool DecodeJpeg(const std::string& bytes, RgbPicture& picture, std::string* error = nullptr);

}  // namespace platform
