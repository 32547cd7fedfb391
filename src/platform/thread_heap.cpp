#include "platform/thread_heap.h"

#include <malloc.h>

namespace qm {

namespace {

// What a heap grows by beyond a request. Address space only: untouched pages cost nothing.
constexpr int kHeapGrowth = 16 << 20;

}  // namespace

void prepareHeapForThreads() {
#ifdef M_TOP_PAD
    mallopt(M_TOP_PAD, kHeapGrowth);
#endif
}

}  // namespace qm
