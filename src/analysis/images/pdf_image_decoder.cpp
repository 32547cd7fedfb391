/*
 * Decodes an image in three stages: component values are obtained, converted to RGB, and combined
 * with a mask if there is one. Raw data goes through decodeRaw, which unpacks samples and applies
 * the decode array; JPEG and JPEG 2000 go through their codecs and then fromSamples. Both hand a
 * lambda to fromRows, which drives the colour converter run by run and writes opaque pixels. A
 * failure at any stage gives a null bitmap, and applyMask comes last because it needs the finished
 * image's size.
 */
#include "analysis/images/pdf_image_decoder.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/images/pdf_color_converter.h"
#include "analysis/images/pdf_image_info.h"
#include "analysis/images/pdf_jpeg_decoder.h"
#include "analysis/images/pdf_jpx_decoder.h"
#include "platform/bitmap_scaling.h"

namespace {

// Reads samples of `bits` bits from rows of `rowBytes` bytes; bytes past the data read as 0.
class SampleReader {
  public:
    // Keeps only a pointer into `data`, so the string must outlive the reader.
    SampleReader(const std::string& data, std::size_t rowBytes, int bits)
        : data_(reinterpret_cast<const std::uint8_t*>(data.data())),
          size_(data.size()),
          rowBytes_(rowBytes),
          bits_(bits) {}

    // `index` counts samples, not pixels: in an RGB row, pixel 2 starts at index 6. Each row
    // begins on a byte boundary given by the row size.
    unsigned sample(std::size_t row, std::size_t index) const {
        const std::size_t base = row * rowBytes_;
        if (bits_ == 8) {
            return byte(base + index);
        }
        // The high byte comes first.
        if (bits_ == 16) {
            return (byte(base + 2 * index) << 8) | byte(base + 2 * index + 1);
        }
        // Samples are packed from the high bit down. With 2 bits and index 5, bit is 10, so byte 1
        // is read and shifted right by 8 - 2 - 2 = 4. Depths of 1, 2 and 4 divide 8, so a sample
        // does not straddle two bytes.
        const std::size_t bit = index * static_cast<std::size_t>(bits_);
        const unsigned value = byte(base + bit / 8);
        const unsigned shift = 8 - static_cast<unsigned>(bits_) - static_cast<unsigned>(bit % 8);
        return (value >> shift) & ((1u << bits_) - 1);
    }

  private:
    // Truncated data therefore still yields a full image instead of a read past the end.
    unsigned byte(std::size_t at) const { return at < size_ ? data_[at] : 0; }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t rowBytes_;
    int bits_;
};

// Pixels are converted in runs of this many, so that a very wide row needs no large buffer.
constexpr std::size_t kRunPixels = 4096;

// `fillRun(y, x, count, values)` puts the component values of `count` pixels from (x, y) into
// `values`.
qm::Bitmap fromRows(int width, int height, int components, const PDFColorConverter& converter,
                    const auto& fillRun) {
    qm::Bitmap image(width, height, qm::Bitmap::Format::Opaque);
    if (image.isNull()) {
        return {};
    }
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t n = static_cast<std::size_t>(components);
    // Both buffers are sized for a full run and reused; a shorter last run leaves stale values
    // beyond `count`.
    std::vector<double> values(kRunPixels * n);
    std::vector<std::uint8_t> rgb(kRunPixels * 3);
    for (int y = 0; y < height; ++y) {
        const std::span<qm::Argb> line = image.row(y);
        for (std::size_t x = 0; x < w; x += kRunPixels) {
            // A row of 10000 pixels is handled as runs of 4096, 4096 and 1808.
            const std::size_t count = std::min(kRunPixels, w - x);
            fillRun(static_cast<std::size_t>(y), x, count, values);
            converter.convert(values.data(), count, rgb.data());
            for (std::size_t i = 0; i < count; ++i) {
                line[x + i] = qm::rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
            }
        }
    }
    return image;
}

qm::Bitmap decodeRaw(const PDFImageInfo& info, const std::string& data) {
    const PDFColorSpaceRef& space = info.colorSpace();
    // A pattern space has no components and so cannot describe pixels.
    if (!space || space->numberOfComponents() <= 0) {
        return {};
    }
    const std::unique_ptr<PDFColorConverter> converter = PDFColorConverter::create(*space);
    if (!converter) {
        return {};
    }
    const int n = space->numberOfComponents();
    const int bits = info.bitsPerComponent();
    // An image mask's "Decode" array has chosen its palette already.
    std::vector<double> decode = space->defaultDecode(bits);
    if (info.decodes() && !info.imageMask()) {
        const std::vector<double>& given = *info.decodes();
        // A short array replaces only the leading entries and the defaults fill the rest; surplus
        // entries are ignored. This keeps two entries per component for the indexing below.
        std::copy_n(given.begin(), std::min(given.size(), decode.size()), decode.begin());
    }
    // The largest value a sample can hold, such as 15 for 4 bits; dividing by it makes the top
    // sample land exactly on the decode maximum.
    const double maxSample = static_cast<double>((1u << bits) - 1);
    std::vector<double> scale(static_cast<std::size_t>(n));
    for (std::size_t c = 0; c < scale.size(); ++c) {
        // A reversed pair gives a negative scale: for 8 bits and decode 1 to 0 it is -1/255, so
        // sample 0 becomes 1 and sample 255 becomes 0.
        scale[c] = (decode[2 * c + 1] - decode[2 * c]) / maxSample;
    }
    const SampleReader reader(data, static_cast<std::size_t>(info.bytesPerRow()), bits);
    const std::size_t components = static_cast<std::size_t>(n);
    return fromRows(
        static_cast<int>(info.width()), static_cast<int>(info.height()), n, *converter,
        [&](std::size_t y, std::size_t x, std::size_t count, std::vector<double>& values) {
            // Runs may start in mid-row, so the pixel offset is turned into a sample offset first.
            const std::size_t first = x * components;
            for (std::size_t i = 0; i < count * components; ++i) {
                const std::size_t c = i % components;
                values[i] = decode[2 * c] + reader.sample(y, first + i) * scale[c];
            }
        });
}

qm::Bitmap fromSamples(const PDFPixelSamples& samples, const PDFColorSpaceRef& given) {
    using Kind = PDFColorSpace::Kind;
    const int n = samples.components;
    PDFColorSpaceRef space = given;
    // The codec's component count wins over the declared space: three components under DeviceGray
    // are converted as DeviceRGB. Indexed is replaced too, since the samples are scaled here as
    // colour values and not as palette indices.
    if (!space || space->numberOfComponents() != n || space->kind() == Kind::Indexed ||
        space->kind() == Kind::Pattern) {
        space = PDFColorSpace::createColorSpaceWithPDFName(n == 1   ? "DeviceGray"
                                                           : n == 4 ? "DeviceCMYK"
                                                                    : "DeviceRGB");
    }
    const std::unique_ptr<PDFColorConverter> converter = PDFColorConverter::create(*space);
    // Counts other than 1, 3 and 4 fall back to DeviceRGB above and, not matching its three
    // components, are refused here.
    if (!converter || space->numberOfComponents() != n) {
        return {};
    }
    // Codec samples are 8-bit and are stretched over the space's natural range: with -100 to 100,
    // byte 51 becomes -100 + 0.2 × 200 = -60.
    const std::vector<double> range = space->defaultDecode(8);
    const std::size_t row = static_cast<std::size_t>(samples.width) * static_cast<std::size_t>(n);
    const std::size_t components = static_cast<std::size_t>(n);
    return fromRows(
        samples.width, samples.height, n, *converter,
        [&](std::size_t y, std::size_t x, std::size_t count, std::vector<double>& values) {
            const std::uint8_t* p = samples.data.data() + y * row + x * components;
            for (std::size_t i = 0; i < count * components; ++i) {
                const std::size_t c = i % components;
                values[i] = range[2 * c] + p[i] / 255.0 * (range[2 * c + 1] - range[2 * c]);
            }
        });
}

// The mask's gray (its colour only, not its own opacity) becomes the image's alpha.
qm::Bitmap applyMask(qm::Bitmap image, const qm::Bitmap& mask, bool soft) {
    // A mask may have its own resolution; it is scaled to the image, so the result keeps the
    // image's size.
    const bool sameSize = mask.width() == image.width() && mask.height() == image.height();
    const qm::Bitmap resized =
        sameSize ? qm::Bitmap() : qm::scaledSmooth(mask, image.width(), image.height());
    const qm::Bitmap& scaled = sameSize ? mask : resized;
    qm::Bitmap result = std::move(image).withAlpha();
    if (result.isNull() || scaled.isNull()) {
        return {};
    }
    for (int y = 0; y < result.height(); ++y) {
        const std::span<qm::Argb> line = result.row(y);
        const std::span<const qm::Argb> m = scaled.row(y);
        for (std::size_t x = 0; x < line.size(); ++x) {
            const unsigned gray = qm::grayOf(m[x]);
            // A soft mask's white (255) is opaque. An explicit mask works the other way round:
            // black gives alpha 255 and paints, white gives 0 and hides the pixel.
            line[x] = (line[x] & 0x00FFFFFFu) | ((soft ? gray : 255 - gray) << 24);
        }
    }
    return result;
}

}  // namespace

qm::Bitmap PDFImageDecoder::decode(const PDFImageInfo& info, const std::string& data) {
    qm::Bitmap image;
    switch (info.dataFormat()) {
        case PDFImageInfo::DataFormat::Raw:
            image = decodeRaw(info, data);
            break;
        case PDFImageInfo::DataFormat::JPEG:
            // Without samples from the codec, `image` stays null and is returned as such below.
            if (auto samples = PDFJpegDecoder::decode(data, PDFImageInfo::kMaxPixelCount)) {
                image = fromSamples(*samples, info.colorSpace());
            }
            break;
        case PDFImageInfo::DataFormat::JPEG2000:
            if (auto samples = PDFJpxDecoder::decode(data, PDFImageInfo::kMaxPixelCount)) {
                image = fromSamples(*samples, info.colorSpace());
            }
            break;
    }
    if (image.isNull() || !info.maskInfo()) {
        return image;
    }
    // The mask is decoded through its own info, so it has its own cache entry and any mask of its
    // own is applied first.
    const std::shared_ptr<const qm::Bitmap> mask = info.maskInfo()->image();
    // A mask that cannot be decoded makes the whole image null; it is not shown unmasked.
    if (mask->isNull()) {
        return {};
    }
    return applyMask(std::move(image), *mask, info.softMask());
}
