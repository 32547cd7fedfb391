// A MuPDF stream over a data provider, so that MuPDF reads the document through the same
// positional reads as the rest of the program.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include "platform/data_provider.h"

namespace qm::mupdf {

// A stream reading `provider`, which must outlive it. Throws (fz_throw) when out of memory.
fz_stream* openProviderStream(fz_context* ctx, const DataProvider& provider);

}  // namespace qm::mupdf
