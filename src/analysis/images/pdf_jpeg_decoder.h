// Decodes JPEG (DCT) data with libjpeg-turbo. A decoder error gives no samples; it never ends
// the process.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "analysis/images/pdf_pixel_samples.h"

class PDFJpegDecoder {
  public:
    // Gray, RGB (from YCbCr) or CMYK samples (Adobe's inverted CMYK turned upright); none for
    // data that does not decode or whose width × height exceeds `maxPixels`.
    static std::optional<PDFPixelSamples> decode(std::string_view data, std::size_t maxPixels);
};
