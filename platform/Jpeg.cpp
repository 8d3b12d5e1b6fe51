#include "platform/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg reports errors through a callback that must not return: jump back to the decoder.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

}  // namespace

bool DecodeJpegRows(const std::string& bytes, const JpegLimits& limits, const std::function<void(int, int)>& start,
                    const std::function<void(int, const uint8_t*)>& row, std::string* error) {
    jpeg_decompress_struct info{};
    ErrorManager manager{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnError;
    manager.base.emit_message = OnMessage;
    // No local of this frame with a destructor is made after setjmp, and none changes between
    // setjmp and a jump back, so none is skipped or left indeterminate. The row buffer belongs
    // to libjpeg's pool and goes with the decoder.
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&info);
        if (error) *error = manager.message;
        return false;
    }
    jpeg_create_decompress(&info);
    // Without a backing store, work that would need more than this fails instead of allocating.
    info.mem->max_memory_to_use = limits.MaxDecoderMemory;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(limits.MaxWidth) ||
        info.image_height > unsigned(limits.MaxHeight)) {
        const unsigned width = info.image_width, height = info.image_height;
        jpeg_destroy_decompress(&info);
        if (error)
            *error = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels is larger than a label can use (at most " + std::to_string(limits.MaxWidth) + " x " +
                     std::to_string(limits.MaxHeight) + ")";
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        if (error) *error = "JPEG picture of an unsupported colour format";
        return false;
    }
    JSAMPARRAY buffer = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                  info.output_width * 3, 1);
    start(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, buffer, 1);
        row(y, buffer[0]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodeJpeg(const std::string& bytes, RgbPicture& picture, std::string* error) {
    picture = RgbPicture{};
    const bool decoded = DecodeJpegRows(
        bytes, JpegLimits{},
        [&picture](int width, int height) {
            picture.Width = width;
            picture.Height = height;
            picture.Rgb.resize(size_t(width) * size_t(height) * 3);
        },
        [&picture](int y, const uint8_t* rgb) {
            std::copy(rgb, rgb + size_t(picture.Width) * 3, picture.Rgb.begin() + std::ptrdiff_t(y) * picture.Width * 3);
        },
        error);
    if (!decoded) picture = RgbPicture{};
    return decoded;
}

}  // namespace platform
