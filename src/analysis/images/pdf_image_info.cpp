/*
 * Reads an image's dictionary and stream into a description, and decodes its pixels only when
 * asked. initWithStream starts read, which validates the entries and calls itself for the mask, so
 * image and masks share one cache under separate keys. The stream stays in its encoded form;
 * image() tries the cache first and otherwise passes the result of data() to PDFImageDecoder,
 * which asks the mask's info for its bitmap in turn. An image over the size limits keeps its
 * description but has no data or cache key.
 */
#include "analysis/images/pdf_image_info.h"

#include <exception>

#include "analysis/images/pdf_image_decoder.h"
#include "analysis/objects/pdf_object_util.h"

namespace {

// Masks of masks are followed this deep.
constexpr int kMaxMaskDepth = 4;
// Stream data kept for one image.
constexpr std::size_t kMaxDataBytes = std::size_t{1} << 30;

bool usableBits(long long bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

}  // namespace

PDFImageInfoRef PDFImageInfo::initWithStream(QPDFObjectHandle stream, const std::string& name,
                                             std::shared_ptr<PDFImageCache> cache) {
    // Holds the images on the current chain of masks, to stop a cycle.
    std::set<QPDFObjGen> active;
    // Without a shared cache the image gets one of its own, which its masks share.
    if (!cache) {
        cache = std::make_shared<PDFImageCache>();
    }
    // Standard exceptions raised while reading a malformed object end here as a null result.
    try {
        return read(stream, name, active, 0, cache);
    } catch (const std::exception&) {
        return nullptr;
    }
}

PDFImageInfoRef PDFImageInfo::read(QPDFObjectHandle stream, const std::string& name,
                                   std::set<QPDFObjGen>& active, int depth,
                                   const std::shared_ptr<PDFImageCache>& cache) {
    if (!stream.isStream()) {
        return nullptr;
    }
    QPDFObjectHandle dict = stream.getDict();
    if (PDFObjectUtil::name(dict, "/Subtype") != "Image") {
        return nullptr;
    }
    const std::optional<long long> width = PDFObjectUtil::integer(dict, "/Width");
    const std::optional<long long> height = PDFObjectUtil::integer(dict, "/Height");
    if (!width || !height || *width <= 0 || *height <= 0) {
        return nullptr;
    }
    auto info = std::make_shared<PDFImageInfo>(Private{});
    info->name_ = name;
    info->width_ = *width;
    info->height_ = *height;
    info->imageMask_ = PDFObjectUtil::boolean(dict, "/ImageMask", false);
    info->dataFormat_ = PDFStreamData::formatOf(stream);
    const bool jpx = info->dataFormat_ == DataFormat::JPEG2000;

    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    // A mask gets its palette below, and JPEG 2000 samples can take a device space from their
    // component count, so only other images must name a space.
    if (!info->imageMask_ && !jpx && !space.isName() && !space.isArray()) {
        return nullptr;
    }
    QPDFObjectHandle decode = dict.getKey("/Decode");
    if (info->imageMask_) {
        // Fixed at one bit whatever the dictionary says, to match the two-entry palette.
        info->bitsPerComponent_ = 1;
        const std::vector<double> values = PDFObjectUtil::pdfArrayToFloatArray(decode);
        info->colorSpace_ = PDFColorSpace::createImageMaskSpace(!values.empty() && values[0] == 1);
    } else {
        const std::optional<long long> bits = PDFObjectUtil::integer(dict, "/BitsPerComponent");
        if (!bits && !jpx) {
            return nullptr;
        }
        // Reading `*bits` is sound because only JPEG 2000 gets past the check above without a
        // value. Raw samples need an exact depth to be unpacked.
        if (info->dataFormat_ == DataFormat::Raw && !usableBits(*bits)) {
            return nullptr;
        }
        // Compressed images with a missing or unusual depth are described as 8-bit.
        info->bitsPerComponent_ = bits && usableBits(*bits) ? static_cast<int>(*bits) : 8;
        info->colorSpace_ = PDFColorSpace::createColorSpaceWithImage(dict);
    }
    if (decode.isArray()) {
        info->decodes_ = PDFObjectUtil::pdfArrayToFloatArray(decode);
    } else if (info->colorSpace_ && !info->imageMask_) {
        using Kind = PDFColorSpace::Kind;
        const Kind kind = info->colorSpace_->kind();
        const int n = info->colorSpace_->numberOfComponents();
        const bool rgb =
            kind == Kind::DeviceRGB || kind == Kind::CalRGB || (kind == Kind::ICCBased && n == 3);
        const bool cmyk = kind == Kind::DeviceCMYK || (kind == Kind::ICCBased && n == 4);
        const bool deviceN = kind == Kind::Separation || kind == Kind::DeviceN;
        // The remaining kinds leave the decode array unset, and the decoder asks the space for its
        // default itself.
        if (rgb || cmyk || deviceN) {
            info->decodes_ = info->colorSpace_->defaultDecode(info->bitsPerComponent_);
        }
    }

    const QPDFObjGen self = stream.getObjGen();
    const bool indirect = self.isIndirect();
    // Must precede the mask's read, so that a mask naming this stream is recognised as a cycle.
    if (indirect) {
        active.insert(self);
    }
    if (!info->imageMask_ && depth < kMaxMaskDepth) {
        QPDFObjectHandle soft = dict.getKey("/SMask");
        QPDFObjectHandle stencil = dict.getKey("/Mask");
        // "SMask" wins over "Mask". If neither is a stream, the non-stream `soft` is picked and
        // the check below skips it; a "Mask" given as an array is thus not followed.
        QPDFObjectHandle mask = soft.isStream() ? soft : stencil.isStream() ? stencil : soft;
        // A mask that refers back to an image being read is left out.
        if (mask.isStream() &&
            !(mask.getObjGen().isIndirect() && active.contains(mask.getObjGen()))) {
            // Tells the decoder whether the mask's gray is opacity or its inverse.
            info->softMask_ = soft.isStream();
            // A mask that fails to read leaves this null, and the image is then treated as
            // unmasked.
            info->maskInfo_ = read(mask, name + "_mask", active, depth + 1, cache);
        }
    }
    // Only the chain being read counts, so the entry is removed once its mask is done.
    if (indirect) {
        active.erase(self);
    }
    info->interpolate_ = PDFObjectUtil::boolean(dict, "/Interpolate", false);

    // Each side is checked alone first, so huge dimensions from the file are not multiplied; cap +
    // 1 merely marks the image as too large.
    const std::size_t pixels =
        static_cast<std::size_t>(*width) > kMaxPixelCount ||
                static_cast<std::size_t>(*height) > kMaxPixelCount
            ? kMaxPixelCount + 1
            : static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height);
    std::size_t limit = kMaxDataBytes;
    info->tooLarge_ = pixels > kMaxPixelCount;
    if (!info->tooLarge_ && info->dataFormat_ == DataFormat::Raw) {
        // Both sides are within the pixel cap here, so the product cannot overflow.
        limit = static_cast<std::size_t>(info->bytesPerRow()) * static_cast<std::size_t>(*height);
        info->tooLarge_ = limit > kMaxDataBytes;
    }
    // Returned before the stream is read, with no cache set; image() then gives the null bitmap.
    if (info->tooLarge_) {
        return info;
    }
    // Stored data past the decoded limit is kept too: compressed data may well be larger.
    std::optional<PDFStreamData::Encoded> encoded = PDFStreamData::encode(stream, kMaxDataBytes);
    if (!encoded) {
        return nullptr;
    }
    info->encoded_ = std::move(*encoded);
    // Only unfiltered bytes can be cut to the decoded size; cutting compressed data would lose
    // pixels.
    if (info->encoded_.filters == "null" && info->encoded_.bytes.size() > limit) {
        info->encoded_.bytes.resize(limit);
    }
    info->dataLimit_ = limit;
    info->cache_ = cache;
    info->cacheKey_ = cache->newKey();
    return info;
}

int PDFImageInfo::numberOfComponents() const {
    return colorSpace_ ? colorSpace_->numberOfComponents() : 0;
}

long long PDFImageInfo::bitsPerPixel() const {
    return static_cast<long long>(numberOfComponents()) * bitsPerComponent_;
}

long long PDFImageInfo::bytesPerRow() const {
    // Bounds the multiplication below; the width comes straight from the file.
    if (width_ > static_cast<long long>(kMaxPixelCount)) {
        return 0;
    }
    // Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
    return (bitsPerPixel() * width_ + 7) / 8;
}

// The key belongs to this object alone, so its bitmap could not be found again and would only use
// up budget.
PDFImageInfo::~PDFImageInfo() {
    if (cache_) {
        cache_->erase(cacheKey_);
    }
}

// Decodes afresh on each call; the result is not kept.
std::optional<std::string> PDFImageInfo::data() const {
    if (tooLarge_) {
        return std::nullopt;
    }
    std::optional<PDFStreamData::Result> result = PDFStreamData::decode(encoded_, dataLimit_);
    if (!result) {
        return std::nullopt;
    }
    return std::move(result->bytes);
}

std::shared_ptr<const qm::Bitmap> PDFImageInfo::image() const {
    static const auto kNone = std::make_shared<const qm::Bitmap>();
    if (tooLarge_ || !cache_) {
        return kNone;
    }
    // Held through the whole decode, so a second thread waits and then finds the first one's
    // bitmap in the cache. The mask's info locks its own mutex, not this one.
    const std::lock_guard lock(decoding_);
    if (PDFImageCache::BitmapRef kept = cache_->find(cacheKey_)) {
        return kept;
    }
    qm::Bitmap image;
    try {
        if (const std::optional<std::string> bytes = data()) {
            image = PDFImageDecoder::decode(*this, *bytes);
        }
    } catch (const std::exception&) {
        image = qm::Bitmap();
    }
    // A failed decode is inserted as a null bitmap too, so it is not retried while that entry is
    // kept. A bitmap over the budget is returned but decoded again next time.
    return cache_->insert(cacheKey_, std::move(image));
}
