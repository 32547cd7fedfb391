/*
 * Answers metrics from the font's own dictionaries, in thousandths of the font size, and falls
 * back on the base class for what they leave out. Ascent and descent are read once by the
 * constructor, widths at each call.
 */
#include "analysis/fonts/pdf_embedded_glyph_info.h"

namespace qm {

namespace {

double realOf(const PDFValue* dict, std::string_view key) {
    if (dict == nullptr) {
        return 0.0;
    }
    const PDFValue* value = dict->find(key);
    return value != nullptr ? value->real().value_or(0.0) : 0.0;
}

}  // namespace

PDFEmbeddedGlyphInfo::PDFEmbeddedGlyphInfo(std::shared_ptr<const PDFValue> fontResource)
    : PDFGlyphInfo(std::move(fontResource)) {
    _embeddedFontName = fontName();
    _embeddedAscent = realOf(fontDescriptor(), "Ascent");
    _embeddedDescent = realOf(fontDescriptor(), "Descent");
    // The embedded program measures nothing here, so the system font is not needed either.
    setSystemFont(nullptr);
}

double PDFEmbeddedGlyphInfo::width(std::uint16_t code) const {
    if (const auto value = listedWidth(code)) {
        return static_cast<float>(*value) / 1000.0f * fontSize();
    }
    return defaultAdvance();
}

double PDFEmbeddedGlyphInfo::ascent() const {
    // Zero also marks a missing entry, so an Ascent of 0 takes the base value; 750 at size 12
    // gives 9.
    return _embeddedAscent != 0 ? _embeddedAscent / 1000.0 * fontSize() : baseAscent();
}

double PDFEmbeddedGlyphInfo::descent() const {
    return _embeddedDescent != 0 ? _embeddedDescent / 1000.0 * fontSize() : baseDescent();
}

}  // namespace qm
