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

// Called by the decoder at every row group of every pass: a file whose scans go past the bound
// is left there, whatever the count of the scans read beforehand said.
struct ScanGuard {
    jpeg_progress_mgr base;
    int maxScans;
};

void OnProgress(j_common_ptr info) {
    auto* guard = reinterpret_cast<ScanGuard*>(info->progress);
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= guard->maxScans) return;
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(manager->message, sizeof manager->message, "more than %d scans", guard->maxScans);
    std::longjmp(manager->jump, 1);
}

constexpr long kSegmentTooShort = -1;

// The scans (SOS markers) of the file as the decoder meets them, counted without decoding:
// segments are passed by their length, entropy-coded data and bytes between segments are
// searched for the next marker the way the decoder searches. Ends at EOI or where the data
// ends. A segment whose length field is below 2 (it counts its own two bytes) cannot be
// followed as the decoder follows it: kSegmentTooShort, and the picture is not read.
long CountScans(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 2 || p[0] != 0xFF || p[1] != 0xD8) return 0;
    long scans = 0;
    size_t i = 2;
    for (;;) {
        while (i < n && p[i] != 0xFF) ++i;
        while (i < n && p[i] == 0xFF) ++i;   // fill bytes
        if (i >= n) break;
        const unsigned char code = p[i++];
        if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) continue;   // stuffed byte, restart
        if (code == 0xD9) break;                                         // EOI
        if (code == 0x01 || code == 0xD8) continue;                      // TEM, SOI: no length
        if (i + 2 > n) break;
        const size_t length = size_t(p[i]) << 8 | p[i + 1];
        if (length < 2) return kSegmentTooShort;
        if (code == 0xDA) ++scans;
        i += length;
    }
    return scans;
}

// The bytes the decoder keeps for the coefficients of a picture read in several scans (a
// progressive one keeps them all), as libjpeg allocates them: whole blocks of 64 16-bit
// coefficients for every component, rounded up to the component's sampling factors.
unsigned long long CoefficientBytes(const jpeg_decompress_struct& info) {
    unsigned long long total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        const auto round = [](unsigned long long value, unsigned long long by) { return (value + by - 1) / by * by; };
        total += round(comp.width_in_blocks, comp.h_samp_factor) * round(comp.height_in_blocks, comp.v_samp_factor) *
                 sizeof(JBLOCK);
    }
    return total;
}

// Room for the decoder's other buffers (tables, row groups of a picture 8192 dots wide).
constexpr unsigned long long kDecoderWorkBytes = 16ull * 1024 * 1024;

std::string SizeText(unsigned width, unsigned height) {
    return "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string MiB(unsigned long long bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

}  // namespace

bool DecodeJpegRows(const std::string& bytes, const JpegLimits& limits, const std::function<void(int, int)>& start,
                    const std::function<void(int, const uint8_t*)>& row, std::string* error) {
    jpeg_decompress_struct info{};
    ErrorManager manager{};
    ScanGuard guard{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnError;
    manager.base.emit_message = OnMessage;
    // No local of this frame with a destructor is made after setjmp, and none changes between
    // setjmp and a jump back, so none is skipped or left indeterminate. The row buffer belongs
    // to libjpeg's pool and goes with the decoder. Once the header is read the size is known,
    // and a decoder's message names it.
    if (setjmp(manager.jump)) {
        const unsigned width = info.image_width, height = info.image_height;
        jpeg_destroy_decompress(&info);
        if (error) {
            if (width == 0 || height == 0)
                *error = manager.message;
            else
                *error = "JPEG " + SizeText(width, height) + " cannot be read: " + manager.message;
        }
        return false;
    }
    jpeg_create_decompress(&info);
    // Without a backing store, work that would need more than this fails instead of allocating;
    // the need is checked below first, so that message is not the one the user sees.
    info.mem->max_memory_to_use = limits.MaxDecoderMemory;
    guard.base.progress_monitor = OnProgress;
    guard.maxScans = limits.MaxScans;
    info.progress = &guard.base;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const unsigned width = info.image_width, height = info.image_height;
    auto refuse = [&](const std::string& why) {
        jpeg_destroy_decompress(&info);
        if (error) *error = why;
        return false;
    };
    if (width == 0 || height == 0 || width > unsigned(limits.MaxWidth) || height > unsigned(limits.MaxHeight))
        return refuse(SizeText(width, height) + " is larger than a label can use (at most " +
                      std::to_string(limits.MaxWidth) + " x " + std::to_string(limits.MaxHeight) + ")");
    // Every scan of a progressive picture passes over all its coefficients: a file of many
    // (empty) scans would keep the decoder busy for minutes. Encoders write a few tens at most.
    const long scans = CountScans(bytes);
    if (scans == kSegmentTooShort)
        return refuse("JPEG " + SizeText(width, height) + " cannot be read: a segment gives a length below 2");
    if (scans > limits.MaxScans)
        return refuse("JPEG " + SizeText(width, height) + " has " + std::to_string(scans) +
                      " scans; pictures of more than " + std::to_string(limits.MaxScans) + " scans are not read");
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return refuse("JPEG " + SizeText(width, height) + " is in CMYK colours, which cannot be converted");
    const bool severalScans = info.progressive_mode || info.comps_in_scan < info.num_components;
    const unsigned long long need = (severalScans ? CoefficientBytes(info) : 0) + kDecoderWorkBytes;
    if (need > static_cast<unsigned long long>(limits.MaxDecoderMemory))
        return refuse("JPEG " + SizeText(width, height) + " would need " + MiB(need) + " to decode, more than the " +
                      MiB(static_cast<unsigned long long>(limits.MaxDecoderMemory)) + " allowed");
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) return refuse("JPEG " + SizeText(width, height) + " of an unsupported colour format");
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
