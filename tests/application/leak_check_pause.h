// Pauses the leak checker while the shared application loads fonts: the application outlives
// Qt's font caches at exit, so what they hold would be reported as leaked.
#pragma once

#include "platform/sanitized_allocator.h"

#if defined(QM_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace qm::test {

#if defined(QM_ADDRESS_SANITIZER)
class LeakCheckPause {
  public:
    LeakCheckPause() { __lsan_disable(); }
    ~LeakCheckPause() { __lsan_enable(); }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};
#else
struct LeakCheckPause {};
#endif

}  // namespace qm::test
