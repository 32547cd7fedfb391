// Aborts the cookie of a drawing once it has run for its budget. One thread serves all the
// drawings of a rasteriser, one at a time; it starts with the first.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace qm::mupdf {

class BudgetWatch {
  public:
    BudgetWatch() = default;
    BudgetWatch(const BudgetWatch&) = delete;
    BudgetWatch& operator=(const BudgetWatch&) = delete;
    ~BudgetWatch() = default;

    // Aborts `cookie` once `budget` has passed, unless disarmed first. Without a thread to
    // spare the drawing goes without a budget.
    void arm(fz_cookie& cookie, std::chrono::milliseconds budget);
    // Once it returns, the watch no longer touches the cookie it was armed with.
    void disarm();

  private:
    void run(const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    fz_cookie* armed_ = nullptr;
    std::chrono::steady_clock::time_point deadline_;
    // What the thread sleeps until: nothing armed (none), or an earlier deadline. A drawing that
    // follows another with the same budget wakes nobody.
    std::optional<std::chrono::steady_clock::time_point> sleepingUntil_;
    bool sleeping_ = false;
    // Last, so that it is stopped and joined first.
    std::jthread thread_;
};

}  // namespace qm::mupdf
