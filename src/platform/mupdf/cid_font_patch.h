// MuPDF refuses a CIDFont without a FontDescriptor (it then draws the bytes with a Latin
// stand-in). Before a page is first drawn, such fonts among its resources get a descriptor made
// from the font's name and character collection, so that the system's CJK faces draw them. The
// descriptor lives only in the rasteriser's copy of the document's objects; nothing is written
// back.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

namespace qm::mupdf {

// Patches the fonts of the page's resources and of its annotations' normal appearances. A
// failure leaves the page as it is; never throws.
void addMissingCidFontDescriptors(fz_context* ctx, fz_page* page);

}  // namespace qm::mupdf
