/*
 * Keeps one cookie and one deadline under a mutex shared by the drawing side and the watching
 * thread. arm() fills them in and starts the thread if none runs; run() sleeps, compares the
 * deadline with the clock and aborts a cookie that is overdue.
 */
#include "platform/mupdf/budget_watch.h"

#include <system_error>

#include "platform/mupdf/cookie.h"

namespace qm::mupdf {

void BudgetWatch::arm(fz_cookie& cookie, std::chrono::milliseconds budget) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            try {
                // The new thread blocks on mutex_ until arm() lets go of it, so it finds the
                // cookie already set.
                thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
            } catch (const std::system_error&) {
                // thread_ stays unjoinable, so the next arm() tries again.
                return;
            }
        }
        armed_ = &cookie;
        deadline_ = std::chrono::steady_clock::now() + budget;
        // A thread that sleeps until a later time must look again.
        wake = sleeping_ && (!sleepingUntil_ || deadline_ < *sleepingUntil_);
    }
    if (wake) {
        wake_.notify_one();
    }
}

void BudgetWatch::disarm() {
    // The thread finds nothing armed when it wakes.
    const std::lock_guard lock(mutex_);
    armed_ = nullptr;
}

void BudgetWatch::run(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        const auto now = std::chrono::steady_clock::now();
        // The deadline is read afresh after each sleep. With a 500 ms budget armed at 0, disarmed
        // and armed again at 100, a thread waking at 500 finds 600 here and aborts nothing yet.
        if (armed_ && deadline_ <= now) {
            // Done with the mutex held, so disarm() cannot return halfway through the write.
            abortCookie(*armed_);
            armed_ = nullptr;
        }
        sleeping_ = true;
        if (armed_) {
            sleepingUntil_ = deadline_;
            wake_.wait_until(lock, stop, deadline_, [] { return false; });
        } else {
            sleepingUntil_.reset();
            wake_.wait(lock, stop, [this] { return armed_ != nullptr; });
        }
        sleeping_ = false;
    }
}

}  // namespace qm::mupdf
