// Reads the objects of a page that loading it for drawing goes through one by one: the page and
// its annotations. MuPDF's page loading cannot be stopped cleanly while it reads them (its link
// loader loses what it built when a read is refused there); read here first, they are stopped at
// any read, and the loading that follows finds them read.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

namespace qm::mupdf {

// The page of `pageIndex` and, for each of its annotations, the annotation and the values of it
// and of the dictionaries it holds. Stops between annotations once `cookie` is aborted. Throws
// (a refused read, say).
void readPageObjects(fz_context* ctx, fz_document* doc, int pageIndex, fz_cookie& cookie);

}  // namespace qm::mupdf
