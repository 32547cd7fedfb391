#include "platform/mupdf/counted_heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qm::mupdf {

namespace {

// Each block carries its capacity in front.
constexpr std::size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= sizeof(std::size_t));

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

std::size_t capacityOf(const void* pointer) {
    std::size_t capacity = 0;
    std::memcpy(&capacity, static_cast<const unsigned char*>(pointer) - kHeader, sizeof capacity);
    return capacity;
}

void* allocate(CountedHeap* heap, std::size_t capacity) {
    if (!reserve(heap, capacity)) {
        return nullptr;
    }
    // MuPDF's blocks: the allocator itself, handed back through countedFree.
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory,cppcoreguidelines-no-malloc)
    auto* block = static_cast<unsigned char*>(std::malloc(capacity + kHeader));
    if (!block) {
        heap->used.fetch_sub(capacity, std::memory_order_relaxed);
        return nullptr;
    }
    std::memcpy(block, &capacity, sizeof capacity);
    return block + kHeader;
}

bool loadAborted(const CountedHeap& heap) {
    const fz_cookie* cookie = heap.loading.load(std::memory_order_acquire);
    return cookie != nullptr && __atomic_load_n(&cookie->abort, __ATOMIC_ACQUIRE) != 0;
}

void* countedMalloc(void* user, size_t size) {
    auto* heap = static_cast<CountedHeap*>(user);
    if (loadAborted(*heap)) {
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
    std::free(static_cast<unsigned char*>(pointer) - kHeader);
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
    if (loadAborted(*heap)) {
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
