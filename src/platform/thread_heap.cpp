#include "platform/thread_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <gnu/libc-version.h>
#endif

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/sanitized_allocator.h"

namespace qm {

namespace {

// What a heap grows by beyond a request. Address space only: untouched pages cost nothing.
constexpr int kHeapGrowth = 16 << 20;

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(QM_SANITIZED_ALLOCATOR)
#define QM_LARGE_PAGE_HEAP 1

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// glibc keeps each thread arena's heap in a reservation of this size, aligned to it.
constexpr std::uintptr_t kArenaHeapSize = std::uintptr_t{64} << 20;
// Small enough to come from the heap rather than a mapping of its own.
constexpr std::size_t kStepBlock = 64 << 10;
// glibc's chunk header ahead of each block.
constexpr std::uintptr_t kChunkHeader = 16;
// Above what glibc keeps in its per-thread cache and small bins, so that a fresh heap carves it
// from its top.
constexpr std::size_t kTopProbe = 4 << 10;
// Tries at filling a heap whose free blocks come before its top.
constexpr int kFillTries = 8;
// Thread heaps whose first large page is filled, one slot each; more heaps go unfilled.
constexpr std::size_t kFilledHeapSlots = 128;

// The lowest address of the main heap seen, and the break up to which it has been advised.
std::atomic<std::uintptr_t> mainHeapLow{0};
std::atomic<std::uintptr_t> mainHeapAdvisedEnd{0};

std::uintptr_t currentBreak() {
    return reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

std::uintptr_t alignDown(std::uintptr_t address) {
    return address & ~(kLargePage - 1);
}

// Large pages for [begin, end), which must lie in mappings of the heap.
void advise(std::uintptr_t begin, std::uintptr_t end) {
    if (begin < end) {
        // A hint: a kernel without large pages refuses it and nothing changes.
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

void adviseMainHeap() {
    const std::uintptr_t low = mainHeapLow.load(std::memory_order_relaxed);
    const std::uintptr_t end = currentBreak();
    std::uintptr_t done = mainHeapAdvisedEnd.load(std::memory_order_relaxed);
    // The heap grows in new mappings that do not inherit the advice, so each growth is advised
    // once, by whichever thread sees it first.
    while (end > done) {
        if (mainHeapAdvisedEnd.compare_exchange_weak(done, end, std::memory_order_relaxed)) {
            // From the start of the large page that the last growth ended in, so that it can
            // become one; the first time from the first whole large page of the heap.
            advise(done == 0 ? alignDown(low + kLargePage - 1) : alignDown(done), end);
            return;
        }
    }
}

// A small block of the calling thread's heap, held while its address is looked at.
using HeapProbe = std::unique_ptr<void, decltype(&std::free)>;

HeapProbe probeHeap() {
    return {std::malloc(1), &std::free};
}

bool inMainHeap(std::uintptr_t address) {
    return address >= mainHeapLow.load(std::memory_order_relaxed) && address < currentBreak();
}

// The heaps filled so far, each with the last of its filler blocks, which chain to the earlier
// ones. Held for the life of the process.
struct FilledHeap {
    std::atomic<std::uintptr_t> heap{0};
    std::atomic<void*> fillers{nullptr};
};
std::array<FilledHeap, kFilledHeapSlots> filledHeaps;

// The slot that `heap` now owns; null when another thread has it already or no slot is left.
FilledHeap* claimHeap(std::uintptr_t heap) {
    for (FilledHeap& slot : filledHeaps) {
        std::uintptr_t seen = 0;
        if (slot.heap.compare_exchange_strong(seen, heap, std::memory_order_relaxed)) {
            return &slot;
        }
        if (seen == heap) {
            return nullptr;
        }
    }
    return nullptr;
}

// glibc writes a thread heap's header on its first page before anyone can advise it, and a
// large page whose range already holds a small page stays small: the first 2 MiB would cost a
// fault per 4 KiB page. A block that is never touched nor freed takes the heap up to its first
// large-page boundary, so that its work starts on a large page. glibc carves a block of any size
// from the top of a heap that has room (its size for mapping a block on its own applies only when
// the heap must grow), so one block does it: a page for its header, the rest only address space.
void fillFirstLargePage(std::uintptr_t heap, FilledHeap& slot) {
    const std::uintptr_t boundary = heap + kLargePage;
    const auto inFirstLargePage = [&](const void* block) {
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        return at >= heap && at < boundary;
    };
    void* chain = nullptr;
    for (int i = 0; i < kFillTries; ++i) {
        // Where the top starts, unless a free block served the probe.
        HeapProbe probe(std::malloc(kTopProbe), &std::free);
        if (!inFirstLargePage(probe.get())) {
            break;
        }
        const auto at = reinterpret_cast<std::uintptr_t>(probe.get());
        // Given back to the top, and taken again up to the boundary.
        probe.reset();
        HeapProbe filler(std::malloc(boundary - at + kChunkHeader / 2), &std::free);
        if (!inFirstLargePage(filler.get())) {
            break;
        }
        // Held for the life of the process, chained from the slot.
        *static_cast<void**>(filler.get()) = chain;
        chain = filler.release();
    }
    slot.fillers.store(chain, std::memory_order_relaxed);
}
#endif

}  // namespace

bool largePageHeapsAvailable() {
#ifdef QM_LARGE_PAGE_HEAP
    // What this reads of glibc's heap layout (thread heaps in aligned reservations, chunk
    // headers, blocks carved from a heap's top) is as the versions it was measured on lay it out.
    return std::string_view(gnu_get_libc_version()) == "2.36";
#else
    return false;
#endif
}

void prepareHeapForThreads() {
#ifdef M_TOP_PAD
    mallopt(M_TOP_PAD, kHeapGrowth);
#endif
#ifdef QM_LARGE_PAGE_HEAP
    // Left off, useLargePagesForThreadHeap does nothing either.
    if (!largePageHeapsAvailable()) {
        return;
    }
    // Below the main heap's break, from the first block the heap hands out.
    const HeapProbe probe = probeHeap();
    const auto address = reinterpret_cast<std::uintptr_t>(probe.get());
    if (address == 0 || address >= currentBreak()) {
        return;
    }
    mainHeapLow.store(address, std::memory_order_relaxed);
    // Makes the heap take its first large step now, so that the advice covers it.
    const std::uintptr_t start = currentBreak();
    std::array<void*, 64> blocks{};
    for (void*& block : blocks) {
        block = std::malloc(kStepBlock);
        if (block == nullptr || currentBreak() != start) {
            break;
        }
    }
    adviseMainHeap();
    for (void* block : blocks) {
        std::free(block);
    }
#endif
}

void useLargePagesForThreadHeap() {
#ifdef QM_LARGE_PAGE_HEAP
    thread_local std::uintptr_t advisedArena = 0;
    const HeapProbe probe = probeHeap();
    const auto address = reinterpret_cast<std::uintptr_t>(probe.get());
    // Without the main heap's bounds a block of it could not be told from a thread arena's.
    if (address == 0 || mainHeapLow.load(std::memory_order_relaxed) == 0) {
        return;
    }
    if (inMainHeap(address)) {
        adviseMainHeap();
        return;
    }
    // A thread arena: its whole reservation, whose parts are made usable as the heap grows.
    const std::uintptr_t arena = address & ~(kArenaHeapSize - 1);
    if (arena != advisedArena) {
        // Not gathered at once into large pages: zeroing 2 MiB as each thread starts costs more
        // than the small pages' faults save.
        advise(arena, arena + kArenaHeapSize);
        advisedArena = arena;
        if (FilledHeap* const slot = claimHeap(arena)) {
            fillFirstLargePage(arena, *slot);
        }
    }
#endif
}

void releaseFreedHeap() {
#if defined(__GLIBC__) && !defined(QM_SANITIZED_ALLOCATOR)
    ::malloc_trim(0);
#endif
}

}  // namespace qm
