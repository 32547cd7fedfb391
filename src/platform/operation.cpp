/*
 * Moves an operation through its states under a mutex, so that other threads can query or await
 * it. run() does not mark the end, even when it skips main(); the queue calls setState() for that.
 */
#include "platform/operation.h"

namespace qm {

void Operation::cancel() {
    // The exchange lets only the first of several cancel() calls, even simultaneous ones, reach
    // the hook.
    if (!cancelled_.exchange(true, std::memory_order_acq_rel)) {
        cancelled();
    }
}

bool Operation::isExecuting() const {
    const std::lock_guard lock(mutex_);
    return state_ == State::Executing;
}

bool Operation::isFinished() const {
    const std::lock_guard lock(mutex_);
    return state_ == State::Finished;
}

void Operation::waitUntilFinished() const {
    std::unique_lock lock(mutex_);
    finishedCondition_.wait(lock, [this] { return state_ == State::Finished; });
}

void Operation::setState(State s) {
    {
        const std::lock_guard lock(mutex_);
        state_ = s;
    }
    if (s == State::Finished) {
        finishedCondition_.notify_all();
    }
}

void Operation::run() {
    if (!isCancelled()) {
        setState(State::Executing);
        try {
            main();
        } catch (...) {
            // Nothing leaves the worker thread; the operation simply ends.
        }
    }
}

}  // namespace qm
