// A MuPDF stream over a data provider, so that MuPDF reads the document through the same
// positional reads as the rest of the program.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include "platform/data_provider.h"
#include "platform/mupdf/work_stop.h"

namespace qm::mupdf {

// A stream reading `provider`; both must outlive it. A read that `stop` refuses throws
// FZ_ERROR_TRYLATER: MuPDF's stream functions pass that one on (any other error there reads as
// the end of the data), and it keeps a half-read object from being kept or repaired. Throws when
// out of memory.
fz_stream* openProviderStream(fz_context* ctx, const DataProvider& provider, WorkStop& stop);

}  // namespace qm::mupdf
