/*
 * Decodes JPEG 2000 data held in memory into interleaved 8-bit samples. OpenJPEG pulls its input
 * through the read, skip and seek callbacks, which share one `Source` holding the current offset.
 * The header is read first so that the image size can be checked before the samples are decoded.
 * The chosen component planes are then stretched to the full image size, scaled to 8 bits and
 * interleaved. Owning pointers release the codec, stream and image on every return.
 */
#include "analysis/images/pdf_jpx_decoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// A view of the caller's bytes with a read position. The callbacks keep `offset` at or below
// `size`, so the subtraction of the two cannot wrap.
struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

OPJ_SIZE_T readSource(void* buffer, OPJ_SIZE_T count, void* user) {
    Source* source = static_cast<Source*>(user);
    const std::size_t left = source->size - source->offset;
    if (left == 0) {
        // OpenJPEG takes -1, not 0, as the end of the stream.
        return static_cast<OPJ_SIZE_T>(-1);
    }
    const std::size_t take = std::min<std::size_t>(count, left);
    std::memcpy(buffer, source->data + source->offset, take);
    source->offset += take;
    return take;
}

// Moves the offset by `count`, held within the data, and returns the distance really moved. With
// 10 bytes left, a skip of 25 moves 10 and returns 10; at offset 4, a skip of -6 moves back to 0
// and returns -4.
OPJ_OFF_T skipSource(OPJ_OFF_T count, void* user) {
    Source* source = static_cast<Source*>(user);
    if (count < 0) {
        const std::size_t back =
            std::min<std::size_t>(static_cast<std::size_t>(-count), source->offset);
        source->offset -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const std::size_t ahead =
        std::min<std::size_t>(static_cast<std::size_t>(count), source->size - source->offset);
    source->offset += ahead;
    return static_cast<OPJ_OFF_T>(ahead);
}

OPJ_BOOL seekSource(OPJ_OFF_T position, void* user) {
    Source* source = static_cast<Source*>(user);
    // The position just after the last byte is allowed; a read there reports the end.
    if (position < 0 || static_cast<std::size_t>(position) > source->size) {
        return OPJ_FALSE;
    }
    source->offset = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

void silent(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

}  // namespace

std::optional<PDFPixelSamples> PDFJpxDecoder::decode(std::string_view data, std::size_t maxPixels) {
    if (data.size() < 4) {
        return std::nullopt;
    }
    try {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        // A bare codestream is told by its first four bytes. All other data goes to the JP2 codec,
        // whose header reading fails if it is something else.
        const bool codestream =
            bytes[0] == 0xFF && bytes[1] == 0x4F && bytes[2] == 0xFF && bytes[3] == 0x51;
        std::unique_ptr<opj_codec_t, CodecDeleter> codec(
            opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
        if (!codec) {
            return std::nullopt;
        }
        opj_set_error_handler(codec.get(), silent, nullptr);
        opj_set_warning_handler(codec.get(), silent, nullptr);
        opj_set_info_handler(codec.get(), silent, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        if (!opj_setup_decoder(codec.get(), &parameters)) {
            return std::nullopt;
        }
        Source source{bytes, data.size(), 0};
        std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(1 << 16, OPJ_TRUE));
        if (!stream) {
            return std::nullopt;
        }
        // No free function is given because `source` is a local. It is declared before `stream`
        // and so outlives it.
        opj_stream_set_user_data(stream.get(), &source, nullptr);
        // OpenJPEG cannot find the length through the callbacks, so it is told here.
        opj_stream_set_user_data_length(stream.get(), data.size());
        opj_stream_set_read_function(stream.get(), readSource);
        opj_stream_set_skip_function(stream.get(), skipSource);
        opj_stream_set_seek_function(stream.get(), seekSource);

        opj_image_t* header = nullptr;
        if (!opj_read_header(stream.get(), codec.get(), &header)) {
            // A failed header read may still hand back an image, which no owning pointer holds
            // yet.
            if (header != nullptr) {
                opj_image_destroy(header);
            }
            return std::nullopt;
        }
        std::unique_ptr<opj_image_t, ImageDeleter> image(header);
        // The image covers the area from (x0, y0) to (x1, y1) on the reference grid. The
        // coordinates are unsigned, so they are compared first to keep a reversed pair from
        // wrapping to a huge size.
        const std::size_t width = image->x1 > image->x0 ? image->x1 - image->x0 : 0;
        const std::size_t height = image->y1 > image->y0 ? image->y1 - image->y0 : 0;
        if (width == 0 || height == 0 || width * height > maxPixels || image->numcomps == 0) {
            return std::nullopt;
        }
        if (!opj_decode(codec.get(), stream.get(), image.get()) ||
            !opj_end_decompress(codec.get(), stream.get())) {
            return std::nullopt;
        }
        const int available = static_cast<int>(image->numcomps);
        // Colour components without a trailing alpha channel.
        int components = 3;
        // One or two components count as gray, the second being dropped. Four count as four
        // colours unless the file declares sRGB or sYCC, in which case the fourth is dropped. Five
        // or more give three, or four when CMYK is declared.
        if (available <= 2) {
            components = 1;
        } else if (available == 3) {
            components = 3;
        } else if (image->color_space == OPJ_CLRSPC_CMYK ||
                   (available == 4 && image->color_space != OPJ_CLRSPC_SRGB &&
                    image->color_space != OPJ_CLRSPC_SYCC)) {
            components = 4;
        }
        for (int c = 0; c < components; ++c) {
            const opj_image_comp_t& comp = image->comps[c];
            // These values are used below as divisors and shift counts: a precision of 0 would
            // make `maxValue` 0, and `dx` and `dy` divide the coordinates.
            if (comp.data == nullptr || comp.dx == 0 || comp.dy == 0 || comp.prec == 0 ||
                comp.prec > 31) {
                return std::nullopt;
            }
        }
        PDFPixelSamples samples;
        samples.width = static_cast<int>(width);
        samples.height = static_cast<int>(height);
        samples.components = components;
        samples.data.assign(width * height * static_cast<std::size_t>(components), 0);
        for (int c = 0; c < components; ++c) {
            const opj_image_comp_t& comp = image->comps[c];
            const std::size_t cw = comp.w;
            const std::size_t ch = comp.h;
            if (cw == 0 || ch == 0) {
                return std::nullopt;
            }
            const long long maxValue = (1LL << comp.prec) - 1;
            // Signed samples are shifted to start at 0: with 8 bits, -128 becomes 0 and 127
            // becomes 255.
            const long long bias = comp.sgnd ? (1LL << (comp.prec - 1)) : 0;
            for (std::size_t y = 0; y < height; ++y) {
                // A component may be subsampled, so each of its samples is repeated over `dx` by
                // `dy` pixels. With `dx` 2 and a width of 5, columns 0 to 4 read samples 0, 0, 1,
                // 1, 2. The minimum keeps the index inside a plane that is smaller than this
                // expects.
                const std::size_t sy = std::min(y / comp.dy, ch - 1);
                for (std::size_t x = 0; x < width; ++x) {
                    const std::size_t sx = std::min(x / comp.dx, cw - 1);
                    long long v = static_cast<long long>(comp.data[sy * cw + sx]) + bias;
                    v = std::clamp(v, 0LL, maxValue);
                    // Adding half of `maxValue` rounds to nearest. A 12-bit sample of 2048 gives
                    // (522240 + 2047) / 4095 = 128.
                    samples.data[(y * width + x) * static_cast<std::size_t>(components) +
                                 static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>((v * 255 + maxValue / 2) / maxValue);
                }
            }
        }
        return samples;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
