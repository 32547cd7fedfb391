// A unit of work for an OperationQueue, with a priority, a cancellation flag and a finished state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace qm {

// The priorities callers use; any int is allowed.
enum OperationPriority : int {
    kPriorityVeryLow = -8,
    kPriorityLow = -4,
    kPriorityNormal = 0,
    kPriorityHigh = 4,
    kPriorityVeryHigh = 8,
};

class Operation {
  public:
    Operation() = default;
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Safe from any thread. A waiting operation then finishes without running; a running one
    // sees the flag through isCancelled() (and cancelled() is called for it).
    void cancel();
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

    // Read when the queue picks its next operation, so it may change while waiting.
    int queuePriority() const { return priority_.load(std::memory_order_relaxed); }
    void setQueuePriority(int priority) { priority_.store(priority, std::memory_order_relaxed); }

    bool isExecuting() const;
    bool isFinished() const;
    // Blocks until the operation has finished (run or dropped) and left its queue.
    void waitUntilFinished() const;

  protected:
    // The work, on the queue's thread. An exception thrown here ends the operation and goes no
    // further.
    virtual void main() = 0;
    // Called by cancel(), on the cancelling thread, once.
    virtual void cancelled() {}

  private:
    friend class OperationQueue;
    enum class State { Waiting, Executing, Finished };
    void setState(State s);
    // Runs main() unless cancelled; the queue marks the operation finished once it has left.
    void run();

    std::atomic<bool> cancelled_{false};
    std::atomic<int> priority_{kPriorityNormal};
    mutable std::mutex mutex_;
    mutable std::condition_variable finishedCondition_;
    State state_ = State::Waiting;
};

}  // namespace qm
