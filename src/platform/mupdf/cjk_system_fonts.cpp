/*
 * Answers MuPDF's requests for a CJK face. The installed callback turns MuPDF's ordering into a
 * collection and the font's name into a style, looks up a system face for the two, and opens it as
 * an fz_font.
 */
#include "platform/mupdf/cjk_system_fonts.h"

#include <climits>
#include <cstddef>
#include <optional>

#include "platform/cjk_font_style.h"
#include "platform/system_cjk_faces.h"

namespace qm::mupdf {

namespace {

std::optional<CjkCollection> collectionOfOrdering(int ordering) {
    switch (ordering) {
        case FZ_ADOBE_JAPAN:
            return CjkCollection::Japan1;
        case FZ_ADOBE_GB:
            return CjkCollection::GB1;
        case FZ_ADOBE_CNS:
            return CjkCollection::CNS1;
        case FZ_ADOBE_KOREA:
            return CjkCollection::Korea1;
        // Any other ordering yields no collection, so the loader returns null.
        default:
            return std::nullopt;
    }
}

fz_font* loadCjkSystemFont(fz_context* ctx, const char* name, int ordering, int serif) {
    const std::optional<CjkCollection> collection = collectionOfOrdering(ordering);
    if (!collection) {
        return nullptr;
    }
    const CjkFontStyle style = cjkFontStyleOf(name ? name : "", serif != 0);
    const SystemFace* face = systemCjkFace(*collection, style);
    // MuPDF takes the length as an int, so a larger face would not survive the cast below.
    if (!face || face->size > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    fz_font* font = nullptr;
    // font is assigned between setjmp and a possible longjmp; fz_var keeps its value defined
    // afterwards.
    fz_var(font);
    fz_try(ctx) {
        font = fz_new_font_from_memory(ctx, name, face->data, static_cast<int>(face->size),
                                       face->index, 0);
    }
    fz_catch(ctx) {
        // The error ends here and reaches MuPDF as a plain null, the same as having no face.
        font = nullptr;
    }
    return font;
}

}  // namespace

void installCjkSystemFontLoader(fz_context* ctx) {
    // Only the CJK slot is filled; the null ones leave ordinary and fallback font lookups without
    // a system loader.
    fz_install_load_system_font_funcs(ctx, nullptr, loadCjkSystemFont, nullptr);
}

}  // namespace qm::mupdf
