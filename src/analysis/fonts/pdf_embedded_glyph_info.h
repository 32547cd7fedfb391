// Metrics of a font whose program is embedded as FontFile or FontFile2: widths from the font
// dictionary alone, ascent and descent from the descriptor as real numbers.
#pragma once

#include "analysis/fonts/pdf_glyph_info.h"

namespace qm {

class PDFEmbeddedGlyphInfo : public PDFGlyphInfo {
  public:
    explicit PDFEmbeddedGlyphInfo(std::shared_ptr<const PDFValue> fontResource);

    double width(std::uint16_t code) const override;
    double ascent() const override;
    double descent() const override;

    const std::string& embeddedFontName() const { return _embeddedFontName; }

  private:
    double _embeddedAscent = 0;
    double _embeddedDescent = 0;
    std::string _embeddedFontName;
};

}  // namespace qm
