/*
 * Looks at the font dictionary in a fixed order, and the first test that matches decides which
 * metrics object is built. The shared font resource is moved into that object, so each test on it
 * runs before the move. A null result covers both a missing resource and a font that matches no
 * test.
 */
#include "analysis/fonts/pdf_glyph_info_factory.h"

#include "analysis/fonts/pdf_afm_glyph_info.h"
#include "analysis/fonts/pdf_embedded_glyph_info.h"
#include "analysis/fonts/pdf_type3_glyph_info.h"

namespace qm {

namespace {

// A composite font keeps its descriptor on its descendant, so the first entry of a non-empty
// DescendantFonts array is searched instead of the font itself. A FontDescriptor that is not a
// dictionary counts as absent, which lets the standard font test still run.
const PDFValue* descriptorOf(const PDFValue& font) {
    const PDFValue* owner = &font;
    const PDFValue* fonts = font.find("DescendantFonts");
    if (fonts != nullptr && fonts->array() != nullptr && !fonts->array()->empty()) {
        owner = &fonts->array()->front();
    }
    const PDFValue* descriptor = owner->find("FontDescriptor");
    return descriptor != nullptr && descriptor->dictionary() != nullptr ? descriptor : nullptr;
}

}  // namespace

std::unique_ptr<PDFGlyphInfo> PDFGlyphInfoFactory::createGlyphInfoWithFontResource(
    std::shared_ptr<const PDFValue> fontResource) {
    if (!fontResource) {
        return nullptr;
    }
    // A Type3 font is measured through its own FontMatrix, descriptor or not.
    if (PDFType3GlyphInfo::isType3Font(*fontResource)) {
        return std::make_unique<PDFType3GlyphInfo>(std::move(fontResource));
    }
    if (const PDFValue* descriptor = descriptorOf(*fontResource)) {
        if (descriptor->find("FontFile") != nullptr || descriptor->find("FontFile2") != nullptr) {
            return std::make_unique<PDFEmbeddedGlyphInfo>(std::move(fontResource));
        }
        return std::make_unique<PDFGlyphInfo>(std::move(fontResource));
    }
    if (PDFAFMGlyphInfo::isStandard14Fonts(*fontResource)) {
        return std::make_unique<PDFAFMGlyphInfo>(std::move(fontResource));
    }
    return nullptr;
}

}  // namespace qm
