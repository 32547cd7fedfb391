// Heap settings for a process whose threads allocate at once.
#pragma once

namespace qm {

// Grows each thread's heap in large steps. Page analysis runs on several threads; growing their
// heaps a page at a time makes them wait on one another in the kernel. Call once, early in main.
void prepareHeapForThreads();

}  // namespace qm
