// Metrics of a Type3 font: its glyphs are measured in the glyph space its FontMatrix maps to
// text space, with or without a font descriptor.
#pragma once

#include <array>
#include <memory>

#include "analysis/fonts/pdf_glyph_info.h"

namespace qm {

class PDFType3GlyphInfo : public PDFGlyphInfo {
  public:
    explicit PDFType3GlyphInfo(std::shared_ptr<const PDFValue> fontResource);

    // Whether the font's Subtype is Type3.
    static bool isType3Font(const PDFValue& fontResource);

    // Widths[code − FirstChar] through the FontMatrix; 0 for a code the font lists no width for.
    double width(std::uint16_t code) const override;
    std::optional<double> ownWidth(std::uint16_t code) const override;
    // The top and bottom of the FontBBox through the FontMatrix; the usual fractions of the
    // font size when the box has no height.
    double ascent() const override;
    double descent() const override;
    std::uint16_t glyph(std::uint16_t) const override { return 0; }

  private:
    // Text-space advance of each one-byte code per unit of font size.
    std::array<double, 256> _advances{};
    double _top = 0.75;
    double _bottom = -0.25;
};

}  // namespace qm
