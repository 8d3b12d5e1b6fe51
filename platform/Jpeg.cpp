#include "platform/Jpeg.h"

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

// Pictures larger than this are refused rather than allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

}  // namespace

bool DecodeJpeg(const std::string& bytes, RgbPicture& picture, std::string* error) {
    jpeg_decompress_struct info{};
    ErrorManager manager{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnError;
    manager.base.emit_message = OnMessage;
    // The pixels go straight into the caller's picture: no local of this frame changes
    // between setjmp and a jump back, so none is left indeterminate.
    picture = RgbPicture{};
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&info);
        picture = RgbPicture{};
        if (error) *error = manager.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || uint64_t{info.output_width} * info.output_height == 0 ||
        uint64_t{info.output_width} * info.output_height > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        if (error) *error = "JPEG picture of an unsupported size or colour format";
        return false;
    }
    picture.Width = static_cast<int>(info.output_width);
    picture.Height = static_cast<int>(info.output_height);
    picture.Rgb.resize(size_t{info.output_width} * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.Rgb.data() + size_t{info.output_scanline} * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace platform
