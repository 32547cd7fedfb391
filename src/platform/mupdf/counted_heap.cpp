#include "platform/mupdf/counted_heap.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qm::mupdf {

namespace {

// What a block counts: its usable size, which the C library keeps beside it. Cheaper in memory
// and in time than a size of our own in front of each of MuPDF's many small blocks.
std::size_t capacityOf(void* pointer) {
    return ::malloc_usable_size(pointer);
}

// Counts `bytes` more against the limit; false, counting nothing, when they do not fit.
bool reserve(CountedHeap* heap, std::size_t bytes) {
    const std::size_t limit = heap->limit.load(std::memory_order_relaxed);
    if (bytes > limit) {
        return false;
    }
    if (heap->used.fetch_add(bytes, std::memory_order_relaxed) + bytes > limit) {
        heap->used.fetch_sub(bytes, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void* allocate(CountedHeap* heap, std::size_t size) {
    if (!reserve(heap, size)) {
        return nullptr;
    }
    // MuPDF's blocks: the allocator itself, handed back through countedFree.
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory,cppcoreguidelines-no-malloc)
    void* block = std::malloc(size);
    if (!block) {
        heap->used.fetch_sub(size, std::memory_order_relaxed);
        return nullptr;
    }
    // The block may hold more than was asked: count all of it.
    const std::size_t capacity = capacityOf(block);
    if (capacity > size) {
        heap->used.fetch_add(capacity - size, std::memory_order_relaxed);
    }
    return block;
}

bool refused(const CountedHeap& heap) {
    return heap.stop != nullptr && heap.stop->refusesMemory();
}

void* countedMalloc(void* user, size_t size) {
    auto* heap = static_cast<CountedHeap*>(user);
    if (refused(*heap)) {
        return nullptr;
    }
    return allocate(heap, size);
}

void countedFree(void* user, void* pointer) {
    if (!pointer) {
        return;
    }
    auto* heap = static_cast<CountedHeap*>(user);
    heap->used.fetch_sub(capacityOf(pointer), std::memory_order_relaxed);
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory,cppcoreguidelines-no-malloc)
    std::free(pointer);
}

void* countedRealloc(void* user, void* pointer, size_t size) {
    if (!pointer) {
        return countedMalloc(user, size);
    }
    if (size == 0) {
        countedFree(user, pointer);
        return nullptr;
    }
    const std::size_t capacity = capacityOf(pointer);
    if (size <= capacity) {
        return pointer;
    }
    // MuPDF grows some arrays (the glyphs of a text run, say) by a fixed step: growing the block
    // by half again at least keeps a long run from being copied once per step.
    auto* heap = static_cast<CountedHeap*>(user);
    if (refused(*heap)) {
        return nullptr;
    }
    const std::size_t wanted = std::max(size, capacity + capacity / 2);
    void* grown = allocate(heap, wanted);
    if (!grown && wanted > size) {
        grown = allocate(heap, size);
    }
    if (!grown) {
        return nullptr;
    }
    std::memcpy(grown, pointer, capacity);
    countedFree(user, pointer);
    return grown;
}

}  // namespace

fz_alloc_context countedAllocator(CountedHeap& heap) {
    return {&heap, countedMalloc, countedRealloc, countedFree};
}

}  // namespace qm::mupdf
