// Heap settings for a process whose threads allocate at once.
#pragma once

namespace qm {

// Grows each thread's heap in large steps and asks the kernel to back the main heap with large
// pages. Page analysis runs on several threads; growing their heaps a page at a time makes them
// wait on one another in the kernel. Call once, early in main.
void prepareHeapForThreads();

// Whether prepareHeapForThreads turns large pages on: a build without a sanitizer's allocator,
// with a version of glibc whose heap layout this was measured on.
bool largePageHeapsAvailable();

// Asks the kernel to back the calling thread's heap with large pages. A small page costs a fault
// the first time it is touched, and a page's analysis touches megabytes of fresh heap: large
// pages take a five-hundredth of the faults. Cheap once done; call where a thread starts a unit
// of heavy work. Does nothing unless prepareHeapForThreads has turned large pages on.
void useLargePagesForThreadHeap();

// Hands the free memory of every heap back to the system. glibc keeps what a closed document
// freed (hundreds of megabytes after a large one) unless asked; call after such a release.
void releaseFreedHeap();

}  // namespace qm
