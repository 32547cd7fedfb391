// MuPDF's allocations, counted against a limit.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <atomic>
#include <cstddef>

namespace qm::mupdf {

struct CountedHeap {
    std::atomic<std::size_t> used{0};
    std::atomic<std::size_t> limit{0};
    // The cookie of a page being loaded. Loading takes no cookie, so once this one is aborted
    // every allocation fails and the load stops at its next one.
    std::atomic<const fz_cookie*> loading{nullptr};
};

// Allocation functions for a context that allocates from `heap`, which must outlive it.
fz_alloc_context countedAllocator(CountedHeap& heap);

}  // namespace qm::mupdf
