// MuPDF's allocations, counted against a limit, and refused to a work stopped long enough.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <atomic>
#include <cstddef>

#include "platform/mupdf/work_stop.h"

namespace qm::mupdf {

struct CountedHeap {
    std::atomic<std::size_t> used{0};
    std::atomic<std::size_t> limit{0};
    WorkStop* stop = nullptr;
};

// Allocation functions for a context that allocates from `heap`, which must outlive it.
fz_alloc_context countedAllocator(CountedHeap& heap);

}  // namespace qm::mupdf
