// MuPDF's cookie, shared between the thread that draws and those that stop it. MuPDF reads its
// flag as a plain int; the stopping side goes through these.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <atomic>

namespace qm::mupdf {

inline void abortCookie(fz_cookie& cookie) {
    std::atomic_ref<int>(cookie.abort).store(1, std::memory_order_release);
}

inline bool cookieAborted(fz_cookie& cookie) {
    return std::atomic_ref<int>(cookie.abort).load(std::memory_order_acquire) != 0;
}

// Ready for another drawing: not aborted, nothing counted.
inline void restartCookie(fz_cookie& cookie) {
    std::atomic_ref<int>(cookie.abort).store(0, std::memory_order_release);
    cookie.progress = 0;
    cookie.progress_max = 0;
    cookie.errors = 0;
    cookie.incomplete = 0;
}

}  // namespace qm::mupdf
