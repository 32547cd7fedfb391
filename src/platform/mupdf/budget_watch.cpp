#include "platform/mupdf/budget_watch.h"

#include <stop_token>
#include <system_error>

namespace qm::mupdf {

BudgetWatch::BudgetWatch(fz_cookie* cookie, std::chrono::milliseconds budget) {
    try {
        thread_ = std::jthread([this, cookie, budget](const std::stop_token& stop) {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, stop, budget, [] { return false; })) {
                if (!stop.stop_requested()) {
                    expired_.store(true, std::memory_order_release);
                    __atomic_store_n(&cookie->abort, 1, __ATOMIC_RELEASE);
                }
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare: this drawing goes without a budget.
    }
}

void BudgetWatch::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

}  // namespace qm::mupdf
