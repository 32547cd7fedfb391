/*
 * Runs operations one at a time on a single worker thread, by priority and then by age. The
 * waiting entries, the running operation and the flags are guarded by mutex_; wake_ tells the
 * worker to look again for work or a stop, and idle_ tells waiters to check whether the queue has
 * emptied. Cancelling removes waiting entries, while a running operation is only asked to stop.
 */
#include "platform/operation_queue.h"

#include <algorithm>

#include "platform/thread_heap.h"

namespace qm {

OperationQueue::OperationQueue() : worker_([this] { workerLoop(); }) {}

OperationQueue::~OperationQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const Entry& e : waiting_) {
            e.operation->cancel();
        }
        if (running_) {
            running_->cancel();
        }
        dropCancelledLocked();
    }
    wake_.notify_all();
    if (worker_.get_id() == std::this_thread::get_id()) {
        // Destroyed from one of its own operations: the thread ends by itself after returning.
        worker_.detach();
    } else {
        worker_.join();
    }
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    if (!operation) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back({std::move(operation), nextSequence_++});
    }
    wake_.notify_all();
}

void OperationQueue::setSuspended(bool suspended) {
    {
        const std::lock_guard lock(mutex_);
        suspended_ = suspended;
    }
    wake_.notify_all();
}

bool OperationQueue::isSuspended() const {
    const std::lock_guard lock(mutex_);
    return suspended_;
}

void OperationQueue::cancelAllOperations() {
    {
        const std::lock_guard lock(mutex_);
        // The cancelled() hooks run with mutex_ held, so a slow one holds up the worker and other
        // callers.
        if (running_) {
            running_->cancel();
        }
        for (const Entry& e : waiting_) {
            e.operation->cancel();
        }
        dropCancelledLocked();
    }
    idle_.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(mutex_);
    dropCancelledLocked();
    idle_.wait(lock, [this] {
        // Operations cancelled directly rather than through the queue are still listed; dropping
        // them here keeps them from holding up the wait, even while the queue is suspended.
        dropCancelledLocked();
        return waiting_.empty() && !busy_;
    });
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Operation>> result;
    result.reserve(waiting_.size() + 1);
    if (running_) {
        result.push_back(running_);
    }
    for (const Entry& e : waiting_) {
        result.push_back(e.operation);
    }
    return result;
}

std::size_t OperationQueue::operationCount() const {
    const std::lock_guard lock(mutex_);
    // This can be 0 while busy_ is still set, when the worker is finishing its last operation.
    return waiting_.size() + (running_ ? 1 : 0);
}

void OperationQueue::dropCancelledLocked() {
    const auto firstDropped =
        std::stable_partition(waiting_.begin(), waiting_.end(),
                              [](const Entry& e) { return !e.operation->isCancelled(); });
    for (auto it = firstDropped; it != waiting_.end(); ++it) {
        // These never reach the worker, so their waitUntilFinished() callers are released here.
        it->operation->setState(Operation::State::Finished);
    }
    waiting_.erase(firstDropped, waiting_.end());
}

void OperationQueue::workerLoop() {
    useLargePagesForThreadHeap();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (!suspended_ && !waiting_.empty()); });
        if (stopping_) {
            return;
        }
        // Highest priority first, then the earliest added; priorities may have changed while
        // waiting, so they are read now.
        auto best = waiting_.begin();
        int bestPriority = best->operation->queuePriority();
        for (auto it = std::next(waiting_.begin()); it != waiting_.end(); ++it) {
            const int p = it->operation->queuePriority();
            // Strictly greater, so a tie keeps the earlier entry: priorities 0, 4, 4 pick the
            // second.
            if (p > bestPriority) {
                best = it;
                bestPriority = p;
            }
        }
        running_ = std::move(best->operation);
        waiting_.erase(best);
        busy_ = true;
        std::shared_ptr<Operation> current = running_;
        // Unlocked while the operation runs, so that it and other threads can add, cancel or query
        // meanwhile.
        lock.unlock();
        current->run();
        lock.lock();
        // Cleared before the operation is marked finished, so that whoever waitUntilFinished()
        // releases no longer finds it in operations().
        running_.reset();
        lock.unlock();
        current->setState(Operation::State::Finished);
        // The queue's last reference goes here, before waiters are released, so
        // that a finished operation is gone when waitUntilAllOperationsAreFinished returns.
        current.reset();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace qm
