// Picks the metrics class for a font resource.
#pragma once

#include <memory>

#include "analysis/fonts/pdf_glyph_info.h"

namespace qm {

class PDFGlyphInfoFactory {
  public:
    // An embedded glyph info for a descriptor with FontFile or FontFile2, a plain glyph info
    // for any other descriptor, AFM metrics for a standard font without one; null otherwise.
    static std::unique_ptr<PDFGlyphInfo> createGlyphInfoWithFontResource(
        std::shared_ptr<const PDFValue> fontResource);
};

}  // namespace qm
