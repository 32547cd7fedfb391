/*
 * Walks everything a page can draw with and gives CID fonts the descriptor they lack. The entry
 * function starts one ResourceWalk, the page's and the annotations' resources feed it, and
 * prepareResources() and prepareFont() call each other down through fonts, forms and patterns.
 * MuPDF reports errors by longjmp to the fz_catch in the entry function, so the functions in
 * between must not hold locals whose destructors have to run.
 */
#include "platform/mupdf/cid_font_patch.h"

extern "C" {
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/cjk_font_style.h"

namespace qm::mupdf {

namespace {

// A walk over a page's resources remembers the objects it met, so that shared and cyclic
// structures are visited once; nesting deeper than the cap is not followed.
constexpr int kMaxResourceDepth = 12;
constexpr int kMaxVisitedObjects = 2048;

// Object numbers of the indirect objects met so far; only the first `count` entries hold values.
struct ResourceWalk {
    int visited[kMaxVisitedObjects];
    int count;
};

// True the first time an object is met; direct objects are always new. A walk that has met
// too many objects goes no further.
bool firstVisit(fz_context* ctx, ResourceWalk* walk, pdf_obj* obj) {
    // A direct object has no number of its own to remember it by. Nesting of these is bounded by
    // the depth cap instead.
    if (!pdf_is_indirect(ctx, obj)) {
        return true;
    }
    const int num = pdf_to_num(ctx, obj);
    for (int i = 0; i < walk->count; ++i) {
        if (walk->visited[i] == num) {
            return false;
        }
    }
    // A full table gives the same answer as a repeat, so callers skip the object and everything
    // reachable only through it.
    if (walk->count == kMaxVisitedObjects) {
        return false;
    }
    walk->visited[walk->count++] = num;
    return true;
}

// The view borrows the text of the name object. Anything but a name, a missing entry included,
// gives an empty view.
std::string_view nameOf(fz_context* ctx, pdf_obj* obj) {
    return pdf_is_name(ctx, obj) ? std::string_view(pdf_to_name(ctx, obj)) : std::string_view();
}

// Gives a CIDFont without a descriptor one that names its face: serif or sans by its name,
// symbolic like every CJK font.
void addCidFontDescriptor(fz_context* ctx, pdf_obj* type0, pdf_obj* cidFont) {
    std::string_view name = nameOf(ctx, pdf_dict_get(ctx, cidFont, PDF_NAME(BaseFont)));
    if (name.empty()) {
        name = nameOf(ctx, pdf_dict_get(ctx, type0, PDF_NAME(BaseFont)));
    }
    name = cjkBaseFontName(name, nameOf(ctx, pdf_dict_get(ctx, type0, PDF_NAME(Encoding))));
    if (name.empty()) {
        name = "Unnamed";
    }
    char fontName[128];
    // A view need not end in a zero, while pdf_dict_put_name takes a C string. A 200-byte name is
    // cut to 127 bytes with the zero at index 127; the style below is still judged from the whole
    // name.
    const std::size_t length = std::min(name.size(), sizeof fontName - 1);
    std::memcpy(fontName, name.data(), length);
    fontName[length] = 0;
    const CjkFontStyle style = cjkFontStyleOf(name, true);

    constexpr int kSerif = 2;
    constexpr int kSymbolic = 4;
    pdf_obj* descriptor = pdf_dict_put_dict(ctx, cidFont, PDF_NAME(FontDescriptor), 10);
    pdf_dict_put(ctx, descriptor, PDF_NAME(Type), PDF_NAME(FontDescriptor));
    pdf_dict_put_name(ctx, descriptor, PDF_NAME(FontName), fontName);
    // 6 for a serif face, 4 for a sans one.
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(Flags), kSymbolic | (style.serif ? kSerif : 0));
    pdf_obj* bbox = pdf_dict_put_array(ctx, descriptor, PDF_NAME(FontBBox), 4);
    // In thousandths of an em: from -120 to 880 is one em high, and matches the Descent and Ascent
    // below.
    pdf_array_push_int(ctx, bbox, 0);
    pdf_array_push_int(ctx, bbox, -120);
    pdf_array_push_int(ctx, bbox, 1000);
    pdf_array_push_int(ctx, bbox, 880);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(ItalicAngle), 0);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(Ascent), 880);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(Descent), -120);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(CapHeight), 700);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(StemV), style.bold ? 140 : 70);
}

void prepareResources(fz_context* ctx, ResourceWalk* walk, pdf_obj* resources, int depth);

void prepareFont(fz_context* ctx, ResourceWalk* walk, pdf_obj* font, int depth) {
    pdf_obj* subtype = pdf_dict_get(ctx, font, PDF_NAME(Subtype));
    // The glyphs of a Type 3 font are content streams, which may use further fonts through
    // resources of their own.
    if (pdf_name_eq(ctx, subtype, PDF_NAME(Type3))) {
        prepareResources(ctx, walk, pdf_dict_get(ctx, font, PDF_NAME(Resources)), depth + 1);
        return;
    }
    if (!pdf_name_eq(ctx, subtype, PDF_NAME(Type0))) {
        return;
    }
    pdf_obj* descendants = pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts));
    // The standard form is an array with one element; a bare dictionary is accepted too.
    pdf_obj* cidFont =
        pdf_is_array(ctx, descendants) ? pdf_array_get(ctx, descendants, 0) : descendants;
    // A descriptor entry that is not a dictionary counts as missing and is replaced. A font
    // already given one is left alone on a later walk.
    if (pdf_is_dict(ctx, cidFont) &&
        !pdf_is_dict(ctx, pdf_dict_get(ctx, cidFont, PDF_NAME(FontDescriptor)))) {
        addCidFontDescriptor(ctx, font, cidFont);
    }
}

void prepareResources(fz_context* ctx, ResourceWalk* walk, pdf_obj* resources, int depth) {
    // The visit is recorded last, so a dictionary refused for its depth is not marked as met.
    // Depth 12 is still walked, 13 is not.
    if (depth > kMaxResourceDepth || !pdf_is_dict(ctx, resources) ||
        !firstVisit(ctx, walk, resources)) {
        return;
    }
    const auto eachValue = [&](pdf_obj* key, auto each) {
        pdf_obj* values = pdf_dict_get(ctx, resources, key);
        const int n = pdf_is_dict(ctx, values) ? pdf_dict_len(ctx, values) : 0;
        for (int i = 0; i < n; ++i) {
            pdf_obj* value = pdf_dict_get_val(ctx, values, i);
            // Marked before it is followed, so a form that lists itself among its own resources
            // ends here the second time.
            if (pdf_is_dict(ctx, value) && firstVisit(ctx, walk, value)) {
                each(value);
            }
        }
    };
    eachValue(PDF_NAME(Font), [&](pdf_obj* font) { prepareFont(ctx, walk, font, depth); });
    eachValue(PDF_NAME(XObject), [&](pdf_obj* xobject) {
        // Image XObjects have no resources to walk.
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Form))) {
            prepareResources(ctx, walk, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), depth + 1);
        }
    });
    eachValue(PDF_NAME(Pattern), [&](pdf_obj* pattern) {
        // A shading pattern has no Resources entry, and the call then returns at once.
        prepareResources(ctx, walk, pdf_dict_get(ctx, pattern, PDF_NAME(Resources)), depth + 1);
    });
}

// The resources of the page and of its annotations' normal appearances.
void preparePageFonts(fz_context* ctx, pdf_page* page, ResourceWalk* walk) {
    prepareResources(ctx, walk, pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Resources)), 0);
    pdf_obj* annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
    const int n = pdf_is_array(ctx, annots) ? pdf_array_len(ctx, annots) : 0;
    for (int i = 0; i < n; ++i) {
        pdf_obj* normal = pdf_dict_get(
            ctx, pdf_dict_get(ctx, pdf_array_get(ctx, annots, i), PDF_NAME(AP)), PDF_NAME(N));
        // Tested before the dictionary case because MuPDF also reports a stream as a dictionary. A
        // plain dictionary here maps state names, such as those of a check box, to one stream
        // each.
        if (pdf_is_stream(ctx, normal)) {
            prepareResources(ctx, walk, pdf_dict_get(ctx, normal, PDF_NAME(Resources)), 1);
        } else if (pdf_is_dict(ctx, normal)) {
            const int states = pdf_dict_len(ctx, normal);
            for (int s = 0; s < states; ++s) {
                prepareResources(
                    ctx, walk,
                    pdf_dict_get(ctx, pdf_dict_get_val(ctx, normal, s), PDF_NAME(Resources)), 1);
            }
        }
    }
}

}  // namespace

void addMissingCidFontDescriptors(fz_context* ctx, fz_page* page) {
    pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page);
    // Null when the document is not a PDF.
    if (!pdfPage) {
        return;
    }
    ResourceWalk walk;
    walk.count = 0;
    fz_try(ctx) {
        preparePageFonts(ctx, pdfPage, &walk);
    }
    fz_catch(ctx) {
        // Drawn as it is.
    }
}

}  // namespace qm::mupdf
