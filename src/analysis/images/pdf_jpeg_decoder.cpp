/*
 * Turns a block of JPEG data in memory into interleaved 8-bit samples through libjpeg's C
 * interface. The outer method sets up the error manager and owns the result, while `run` makes the
 * library calls that may fail. A libjpeg error jumps back into `run`, which returns false, and a
 * C++ exception such as a failed allocation is caught by the caller. Both paths meet at the one
 * destroy call.
 */
#include "analysis/images/pdf_jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <exception>

#include <jpeglib.h>

namespace {

struct ErrorManager {
    // Must stay the first member: `errorExit` casts libjpeg's pointer to `base` back to the whole
    // struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info) {
    // libjpeg requires that its error handler does not return, so control goes back to the
    // `setjmp` in `run`.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void silentMessage(j_common_ptr) {}

// Holds only C state between setjmp and any longjmp; `out` lives in the caller's frame.
bool run(jpeg_decompress_struct* info, const unsigned char* bytes, unsigned long size,
         std::size_t maxPixels, PDFPixelSamples* out) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    // Set before the first library call, since creating the decompressor can already report an
    // error.
    if (setjmp(errors->jump) != 0) {
        return false;
    }
    jpeg_create_decompress(info);
    jpeg_mem_src(info, bytes, size);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    // The output space has to be chosen after the header is read and before decompression starts.
    switch (info->num_components) {
        case 1:
            info->out_color_space = JCS_GRAYSCALE;
            break;
        case 3:
            info->out_color_space = JCS_RGB;
            break;
        case 4:
            info->out_color_space = JCS_CMYK;
            break;
        default:
            return false;
    }
    const std::size_t pixels =
        static_cast<std::size_t>(info->image_width) * static_cast<std::size_t>(info->image_height);
    // Checked before the sample buffer is allocated.
    if (pixels == 0 || pixels > maxPixels) {
        return false;
    }
    jpeg_start_decompress(info);
    const int components = info->output_components;
    const std::size_t row =
        static_cast<std::size_t>(info->output_width) * static_cast<std::size_t>(components);
    out->width = static_cast<int>(info->output_width);
    out->height = static_cast<int>(info->output_height);
    out->components = components;
    out->data.assign(row * info->output_height, 0);
    while (info->output_scanline < info->output_height) {
        JSAMPROW line = out->data.data() + row * info->output_scanline;
        if (jpeg_read_scanlines(info, &line, 1) != 1) {
            break;
        }
    }
    // Inverts each byte, so a stored 255 becomes 0 and 55 becomes 200.
    if (components == 4 && info->saw_Adobe_marker) {
        for (std::uint8_t& b : out->data) {
            b = static_cast<std::uint8_t>(255 - b);
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

}  // namespace

std::optional<PDFPixelSamples> PDFJpegDecoder::decode(std::string_view data,
                                                      std::size_t maxPixels) {
    if (data.empty()) {
        return std::nullopt;
    }
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = errorExit;
    errors.base.output_message = silentMessage;
    PDFPixelSamples samples;
    bool ok = false;
    try {
        ok = run(&info, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()), maxPixels, &samples);
    } catch (const std::exception&) {
        ok = false;
    }
    // Reached after success, error and exception alike, so libjpeg's memory is released on each
    // path.
    jpeg_destroy_decompress(&info);
    if (!ok) {
        return std::nullopt;
    }
    return samples;
}
