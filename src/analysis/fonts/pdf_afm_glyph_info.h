// Metrics of one of the 14 standard fonts used without a descriptor, from the bundled AFM file.
// A code's width is found through the font's encoding: base encoding and Differences give a
// glyph name, the AFM gives that name's width. Without an Encoding entry the AFM's own codes
// serve.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "analysis/fonts/pdf_glyph_info.h"

namespace qm {

class PDFAFMFontMetric;

class PDFAFMGlyphInfo : public PDFGlyphInfo {
  public:
    // Reads the AFM from the program's resources.
    explicit PDFAFMGlyphInfo(std::shared_ptr<const PDFValue> fontResource);
    // Reads the AFM named after the font from `afmDirectory`.
    PDFAFMGlyphInfo(std::shared_ptr<const PDFValue> fontResource,
                    const std::filesystem::path& afmDirectory);

    // True when the font's "BaseFont" is one of the 14 standard names exactly.
    static bool isStandard14Fonts(const PDFValue& fontResource);

    double width(std::uint16_t code) const override;
    std::optional<double> ownWidth(std::uint16_t code) const override;
    double ascent() const override;
    double descent() const override;
    std::uint16_t glyph(std::uint16_t) const override { return 0; }

    const std::shared_ptr<const PDFAFMFontMetric>& metric() const { return _metric; }

  private:
    void buildEncodedWidths();

    std::shared_ptr<const PDFAFMFontMetric> _metric;
    // Glyph-space widths of the one-byte codes through the font's encoding; none when the
    // AFM's own codes apply.
    std::optional<std::array<double, 256>> _encodedWidths;
};

}  // namespace qm
