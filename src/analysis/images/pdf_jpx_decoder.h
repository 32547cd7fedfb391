// Decodes JPEG 2000 data (a JP2 file or a bare codestream) with OpenJPEG, its error handlers
// silenced. A decoder error gives no samples; it never ends the process.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "analysis/images/pdf_pixel_samples.h"

class PDFJpxDecoder {
  public:
    // The colour components (1, 3 or 4; an extra alpha channel is dropped) scaled to 8 bits;
    // none for data that does not decode or whose width × height exceeds `maxPixels`.
    static std::optional<PDFPixelSamples> decode(std::string_view data, std::size_t maxPixels);
};
