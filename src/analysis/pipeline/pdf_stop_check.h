// Counts the steps of a long loop and looks at a run's stop flag once every few thousand of them,
// the first time at once. Once it has seen the stop it answers stopped for good.
#pragma once

#include <atomic>
#include <cstddef>

namespace qm {

class PDFStopCheck {
  public:
    // Steps between two looks at the flag.
    static constexpr std::size_t kInterval = 4096;

    // `stop` may be null: never stopped.
    explicit PDFStopCheck(const std::atomic<bool>* stop) : stop_(stop) {}

    // Counts `steps` of work; false once a stop has been seen.
    bool work(std::size_t steps = 1) {
        const std::size_t before = done_;
        done_ += steps;
        if (!stopped_ && stop_ != nullptr &&
            (before == 0 || before / kInterval != done_ / kInterval) &&
            stop_->load(std::memory_order_relaxed)) {
            stopped_ = true;
        }
        return !stopped_;
    }

    bool stopped() const { return stopped_; }

  private:
    const std::atomic<bool>* stop_;
    std::size_t done_ = 0;
    bool stopped_ = false;
};

}  // namespace qm
