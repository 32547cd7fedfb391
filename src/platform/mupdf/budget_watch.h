// Aborts a MuPDF cookie once a drawing has run for its budget, unless stopped first.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qm::mupdf {

class BudgetWatch {
  public:
    BudgetWatch(fz_cookie* cookie, std::chrono::milliseconds budget);
    BudgetWatch(const BudgetWatch&) = delete;
    BudgetWatch& operator=(const BudgetWatch&) = delete;
    ~BudgetWatch() { stop(); }

    void stop();
    bool expired() const { return expired_.load(std::memory_order_acquire); }

  private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::atomic<bool> expired_{false};
    std::jthread thread_;
};

}  // namespace qm::mupdf
