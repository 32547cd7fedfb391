// One image XObject: its dictionary values and its data as stored in the file, read on the
// thread that owns the PDF objects; the object holds no PDF object afterwards. The pixels are
// decoded on use of `image()`, from any thread, and kept in the document's image cache, which
// may drop them and have them decoded again.
#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/images/pdf_color_space.h"
#include "analysis/images/pdf_image_cache.h"
#include "analysis/objects/pdf_stream_data.h"
#include "platform/bitmap.h"

class PDFImageInfo;
using PDFImageInfoRef = std::shared_ptr<const PDFImageInfo>;

class PDFImageInfo {
  public:
    using DataFormat = PDFStreamData::Format;

    // Images with more pixels than this keep their values but get no decoded image.
    static constexpr std::size_t kMaxPixelCount = std::size_t{1} << 26;

    // Null for: a "Subtype" other than "Image"; a missing or non-positive "Width" or "Height";
    // a "ColorSpace" that is neither a name nor an array (except image masks and JPEG 2000
    // data, which need none); a missing or unusable "BitsPerComponent" (raw samples); filters
    // that are not decoded here.
    // The decoded pixels are kept in `cache` (a cache of this image's own when null).
    static PDFImageInfoRef initWithStream(QPDFObjectHandle stream, const std::string& name,
                                          std::shared_ptr<PDFImageCache> cache = nullptr);

    long long width() const { return width_; }
    long long height() const { return height_; }
    bool imageMask() const { return imageMask_; }
    int bitsPerComponent() const { return bitsPerComponent_; }
    // May be null: a space that is not supported, or none given for JPEG 2000 data.
    const PDFColorSpaceRef& colorSpace() const { return colorSpace_; }
    // The "Decode" array, else the default for RGB, CMYK and DeviceN spaces, else none.
    const std::optional<std::vector<double>>& decodes() const { return decodes_; }
    bool interpolate() const { return interpolate_; }
    const std::string& name() const { return name_; }
    DataFormat dataFormat() const { return dataFormat_; }
    // Stream data with the filters decoded but a final DCT or JPX one, decoded anew on each call;
    // none when it does not decode.
    std::optional<std::string> data() const;
    // The stored bytes kept to decode the data from.
    std::size_t encodedSize() const { return encoded_.bytes.size(); }
    // The image of "SMask" (soft: gray is opacity) or of a "Mask" stream (a stencil: painted
    // samples are opaque).
    const PDFImageInfoRef& maskInfo() const { return maskInfo_; }
    bool softMask() const { return softMask_; }

    int numberOfComponents() const;
    long long bitsPerPixel() const;
    long long bytesPerRow() const;

    // The decoded image, with an alpha channel when masked, opaque otherwise; a null bitmap when
    // the data does not decode, the colour space is missing or unusable, or the image is too
    // large. Never a null pointer. Thread-safe.
    std::shared_ptr<const qm::Bitmap> image() const;

  private:
    struct Private {};

  public:
    explicit PDFImageInfo(Private) {}
    ~PDFImageInfo();
    PDFImageInfo(const PDFImageInfo&) = delete;
    PDFImageInfo& operator=(const PDFImageInfo&) = delete;

  private:
    static PDFImageInfoRef read(QPDFObjectHandle stream, const std::string& name,
                                std::set<QPDFObjGen>& active, int depth,
                                const std::shared_ptr<PDFImageCache>& cache);

    std::string name_;
    long long width_ = 0;
    long long height_ = 0;
    bool imageMask_ = false;
    int bitsPerComponent_ = 0;
    PDFColorSpaceRef colorSpace_;
    std::optional<std::vector<double>> decodes_;
    bool interpolate_ = false;
    DataFormat dataFormat_ = DataFormat::Raw;
    PDFStreamData::Encoded encoded_;
    // The most bytes the decoded data may take.
    std::size_t dataLimit_ = 0;
    PDFImageInfoRef maskInfo_;
    bool softMask_ = false;
    bool tooLarge_ = false;

    std::shared_ptr<PDFImageCache> cache_;
    std::uint64_t cacheKey_ = 0;
    // Held while decoding, so that threads asking at once decode the image once.
    mutable std::mutex decoding_;
};
