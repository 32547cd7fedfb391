// A serial operation queue with its own worker thread. Among waiting operations the one of
// highest priority starts first, and among equal priorities the one added first.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/operation.h"

namespace qm {

class OperationQueue {
  public:
    OperationQueue();
    // Cancels every operation, waits for the running one and ends the worker thread.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::shared_ptr<Operation> operation);

    // While suspended no operation starts; a running one goes on to its end.
    void setSuspended(bool suspended);
    bool isSuspended() const;

    void cancelAllOperations();
    // Blocks until no operation is waiting or running. Waiting operations of a suspended queue
    // that are not cancelled keep it blocked until the queue resumes.
    void waitUntilAllOperationsAreFinished();

    // The running operation first, then the waiting ones in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::size_t operationCount() const;

  private:
    struct Entry {
        std::shared_ptr<Operation> operation;
        std::uint64_t sequence;
    };

    void workerLoop();
    // Finishes waiting operations that were cancelled; with the lock held.
    void dropCancelledLocked();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Entry> waiting_;
    std::shared_ptr<Operation> running_;
    // An operation is running or being released.
    bool busy_ = false;
    std::uint64_t nextSequence_ = 0;
    bool suspended_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace qm
