/*
 * Turns the widths and bounding box of a Type3 font into text space once, in the constructor, so
 * that the queries only multiply by the font size. Malformed or missing entries never fail the
 * construction: a bad matrix, width or box leaves the default value in place.
 */
#include "analysis/fonts/pdf_type3_glyph_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// Six finite numbers of the FontMatrix; the usual thousandth of a unit otherwise.
std::array<double, 6> fontMatrixOf(const PDFValue& font) {
    std::array<double, 6> matrix = {0.001, 0, 0, 0.001, 0, 0};
    const PDFValue* entry = font.find("FontMatrix");
    const PDFArray* values = entry != nullptr ? entry->array() : nullptr;
    if (values == nullptr || values->size() < 6) {
        return matrix;
    }
    // Filled separately so that one bad entry gives the whole default matrix and not a mixture of
    // both.
    std::array<double, 6> read{};
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto v = (*values)[i].real();
        if (!v || !std::isfinite(*v)) {
            return matrix;
        }
        read[i] = *v;
    }
    return read;
}

}  // namespace

PDFType3GlyphInfo::PDFType3GlyphInfo(std::shared_ptr<const PDFValue> fontResource)
    : PDFGlyphInfo(std::move(fontResource)) {
    // The parameter has already been moved from, and its name hides the accessor, so the font is
    // read back through the qualified base method.
    const PDFValue& font = PDFGlyphInfo::fontResource();
    const std::array<double, 6> m = fontMatrixOf(font);
    for (const auto& [code, w] : loadWidth(font)) {
        if (code < _advances.size() && std::isfinite(w)) {
            // A width of 500 under the usual matrix is stored as 0.5, which gives 6 at font size
            // 12.
            _advances[code] = w * m[0];
        }
    }
    const PDFValue* box = font.find("FontBBox");
    const PDFArray* corners = box != nullptr ? box->array() : nullptr;
    if (corners == nullptr || corners->size() < 4) {
        return;
    }
    std::array<double, 4> b{};
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto v = (*corners)[i].real();
        if (!v || !std::isfinite(*v)) {
            return;
        }
        b[i] = *v;
    }
    // The heights of the box's four corners in text space.
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    // All four corners are needed because the matrix may flip or skew the box. With a vertical
    // factor of -0.001, the heights 0 and 700 map to 0 and -0.7, so the upper edge of the box
    // becomes the bottom.
    for (const double x : {b[0], b[2]}) {
        for (const double y : {b[1], b[3]}) {
            const double mapped = x * m[1] + y * m[3] + m[5];
            top = std::max(top, mapped);
            bottom = std::min(bottom, mapped);
        }
    }
    // An empty box such as four zeros has no height and keeps the default fractions.
    if (std::isfinite(top) && std::isfinite(bottom) && top > bottom) {
        _top = top;
        _bottom = bottom;
    }
}

bool PDFType3GlyphInfo::isType3Font(const PDFValue& fontResource) {
    const PDFValue* subtype = fontResource.find("Subtype");
    return subtype != nullptr && subtype->string() != nullptr && *subtype->string() == "Type3";
}

double PDFType3GlyphInfo::width(std::uint16_t code) const {
    return code < _advances.size() ? _advances[code] * fontSize() : 0.0;
}

std::optional<double> PDFType3GlyphInfo::ownWidth(std::uint16_t code) const {
    const double advance = width(code);
    // A listed width of zero cannot be told from an unlisted one here, so both give none.
    return advance != 0 ? std::optional<double>(advance) : std::nullopt;
}

double PDFType3GlyphInfo::ascent() const {
    return _top * fontSize();
}

double PDFType3GlyphInfo::descent() const {
    return _bottom * fontSize();
}

}  // namespace qm
