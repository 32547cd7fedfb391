#include "platform/mupdf/page_objects.h"

extern "C" {
#include <mupdf/pdf.h>
}

#include "platform/mupdf/cookie.h"

namespace qm::mupdf {

namespace {

// Resolves each value of `dict`, and each value of those that are dictionaries when `depth` > 1.
void readValues(fz_context* ctx, pdf_obj* dict, int depth) {
    const int n = pdf_is_dict(ctx, dict) ? pdf_dict_len(ctx, dict) : 0;
    for (int i = 0; i < n; ++i) {
        pdf_obj* value = pdf_resolve_indirect(ctx, pdf_dict_get_val(ctx, dict, i));
        if (depth > 1 && pdf_is_dict(ctx, value)) {
            readValues(ctx, value, depth - 1);
        }
    }
}

}  // namespace

void readPageObjects(fz_context* ctx, fz_document* doc, int pageIndex, fz_cookie& cookie) {
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    if (!pdf) {
        return;
    }
    pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, pageIndex);
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    const int n = pdf_is_array(ctx, annots) ? pdf_array_len(ctx, annots) : 0;
    for (int i = 0; i < n && !cookieAborted(cookie); ++i) {
        // Its action, appearances, border and the like.
        readValues(ctx, pdf_resolve_indirect(ctx, pdf_array_get(ctx, annots, i)), 2);
    }
}

}  // namespace qm::mupdf
