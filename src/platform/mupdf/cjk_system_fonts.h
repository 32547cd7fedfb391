// A CJK font the PDF does not embed is drawn with a system face: MuPDF asks the loader installed
// here for one, and falls back to its built-in face only when the loader has none.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

namespace qm::mupdf {

void installCjkSystemFontLoader(fz_context* ctx);

}  // namespace qm::mupdf
