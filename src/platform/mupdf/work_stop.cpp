/*
 * Turns an aborted cookie into refusals: reads at once, allocations only after a grace period and
 * only while no read has been refused.
 */
#include "platform/mupdf/work_stop.h"

#include "platform/mupdf/cookie.h"

namespace qm::mupdf {

void WorkStop::follow(fz_cookie* cookie) {
    seen_.reset();
    readRefused_ = false;
    refuseReads_ = true;
    cookie_.store(cookie, std::memory_order_release);
}

bool WorkStop::stopped() const {
    fz_cookie* const cookie = cookie_.load(std::memory_order_acquire);
    return cookie != nullptr && cookieAborted(*cookie);
}

bool WorkStop::refusesRead() {
    if (!refuseReads_ || !stopped()) {
        return false;
    }
    readRefused_ = true;
    return true;
}

bool WorkStop::refusesMemory() {
    if (readRefused_ || !stopped()) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first allocation after the stop starts the clock: one 30 ms later still passes, one 50
    // ms later is refused.
    if (!seen_) {
        seen_ = now;
    }
    return now - *seen_ >= kGrace;
}

}  // namespace qm::mupdf
