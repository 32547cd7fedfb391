/*
 * Runs small operations through a queue and checks the order they ran in and what suspending,
 * cancelling, throwing and destroying the queue do to them. Where order matters, the queue is
 * suspended while it is filled and then released, so that the choice is made among waiting
 * operations. Where one operation has to be running at a known moment, latches hold it between its
 * start and its end. Operations leave their names in a shared recorder, which is read after
 * waiting for them. The expected orders rest on the queue running one operation at a time.
 */
#include "platform/operation_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm {
namespace {

// Collects names in the order operations ran. Operations add to it while the test goes on in its
// own thread, so each access takes the lock.
class Recorder {
  public:
    void add(const std::string& name) {
        const std::lock_guard lock(mutex_);
        order_.push_back(name);
    }
    // Returns a copy made under the lock, which later additions cannot change.
    std::vector<std::string> order() const {
        const std::lock_guard lock(mutex_);
        return order_;
    }

  private:
    // Mutable so that the const order() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> order_;
};

// An operation whose work is a function. The body receives the operation itself, which lets it
// poll its own cancellation without capturing the pointer that owns it.
class FnOperation final : public Operation {
  public:
    explicit FnOperation(std::function<void(FnOperation&)> body) : body_(std::move(body)) {}
    bool isCancelledNow() const { return isCancelled(); }

  protected:
    void main() override { body_(*this); }

  private:
    std::function<void(FnOperation&)> body_;
};

// Makes an operation that only records its name. The recorder is captured by reference and must
// outlive the run, so tests wait for their operations before it goes out of scope; the name is
// copied.
std::shared_ptr<FnOperation> recording(Recorder& r, std::string name, int priority) {
    auto op = std::make_shared<FnOperation>([&r, name](FnOperation&) { r.add(name); });
    op->setQueuePriority(priority);
    return op;
}

TEST(OperationQueueTest, HighestPriorityFirstThenFirstAdded) {
    OperationQueue queue;
    Recorder recorder;
    // Without this, "a0" could start as soon as it was added, before the higher priorities were
    // there to be preferred.
    queue.setSuspended(true);
    const std::pair<const char*, int> ops[] = {{"a0", 0}, {"b8", 8},   {"c4", 4},
                                               {"d8", 8}, {"e-4", -4}, {"f4", 4}};
    for (const auto& [name, priority] : ops) {
        queue.addOperation(recording(recorder, name, priority));
    }
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    // The two eights keep their adding order, b before d, and so do the fours, c before f.
    // Priority 0 follows, and the negative one comes last.
    EXPECT_EQ(recorder.order(), (std::vector<std::string>{"b8", "d8", "c4", "f4", "a0", "e-4"}));
}

TEST(OperationQueueTest, PriorityChangedWhileWaitingIsHonoured) {
    OperationQueue queue;
    Recorder recorder;
    queue.setSuspended(true);
    auto first = recording(recorder, "first", 4);
    auto second = recording(recorder, "second", 4);
    queue.addOperation(first);
    queue.addOperation(second);
    // Both start at 4, where "first" would win by being added first. The result turns round only
    // if the queue looks at the priority when it picks, not when the operation is added.
    second->setQueuePriority(8);
    first->setQueuePriority(-4);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(recorder.order(), (std::vector<std::string>{"second", "first"}));
}

TEST(OperationQueueTest, SuspensionLetsTheRunningOperationFinishAndHoldsTheRest) {
    OperationQueue queue;
    Recorder recorder;
    // One latch tells the test that the operation is running, the other keeps it running until the
    // test lets go.
    std::latch started(1);
    std::latch release(1);
    auto blocking = std::make_shared<FnOperation>([&](FnOperation&) {
        started.count_down();
        release.wait();
        recorder.add("blocking");
    });
    queue.addOperation(blocking);
    // Suspending before the operation has started could hold it back too, and the wait below would
    // never end.
    started.wait();
    queue.setSuspended(true);
    auto held = recording(recorder, "held", 8);
    queue.addOperation(held);
    release.count_down();
    // Waits for this one operation and not for the queue, because "held" cannot finish while the
    // queue is suspended.
    blocking->waitUntilFinished();

    // The running one finished; the suspended queue started nothing else.
    EXPECT_EQ(recorder.order(), std::vector<std::string>{"blocking"});
    EXPECT_FALSE(held->isFinished());
    // A finished operation has left the list by the time waitUntilFinished() returns.
    EXPECT_EQ(queue.operations(), std::vector<std::shared_ptr<Operation>>{held});

    queue.setSuspended(false);
    held->waitUntilFinished();
    EXPECT_EQ(recorder.order(), (std::vector<std::string>{"blocking", "held"}));
}

TEST(OperationQueueTest, CancelledWaitingOperationFinishesWithoutRunning) {
    OperationQueue queue;
    Recorder recorder;
    queue.setSuspended(true);
    // It has the higher priority, so it would be recorded first if the cancellation were ignored.
    auto cancelled = recording(recorder, "cancelled", 8);
    auto kept = recording(recorder, "kept", 0);
    queue.addOperation(cancelled);
    queue.addOperation(kept);
    cancelled->cancel();
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_TRUE(cancelled->isCancelled());
    EXPECT_EQ(recorder.order(), std::vector<std::string>{"kept"});
}

TEST(OperationQueueTest, CancelAllReachesTheRunningOperationAndDropsWaitingOnes) {
    OperationQueue queue;
    Recorder recorder;
    std::latch started(1);
    auto running = std::make_shared<FnOperation>([&](FnOperation& self) {
        started.count_down();
        // Cancelling does not interrupt a running body. The loop ends only when the flag reaches
        // it, so a lost cancellation shows as a hang.
        while (!self.isCancelledNow()) {
            std::this_thread::yield();
        }
        recorder.add("saw cancel");
    });
    queue.addOperation(running);
    started.wait();
    queue.setSuspended(true);  // even a suspended queue drops its cancelled waiting operations
    auto waiting = recording(recorder, "waiting", 8);
    queue.addOperation(waiting);
    queue.cancelAllOperations();
    // Returns although the queue is still suspended: the running operation ends by itself and the
    // waiting one was dropped.
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(recorder.order(), std::vector<std::string>{"saw cancel"});
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueueTest, SnapshotListsRunningThenWaitingInAddedOrder) {
    OperationQueue queue;
    std::latch started(1);
    std::latch release(1);
    auto running = std::make_shared<FnOperation>([&](FnOperation&) {
        started.count_down();
        release.wait();
    });
    queue.addOperation(running);
    started.wait();
    // recording() needs a recorder, but nothing reads this one.
    Recorder unused;
    auto low = recording(unused, "low", -4);
    auto high = recording(unused, "high", 8);
    queue.addOperation(low);
    queue.addOperation(high);
    // "high" would run before "low", so this order shows that the list follows adding and not
    // priority.
    EXPECT_EQ(queue.operations(), (std::vector<std::shared_ptr<Operation>>{running, low, high}));
    EXPECT_TRUE(running->isExecuting());
    release.count_down();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(queue.operations().empty());
}

TEST(OperationQueueTest, ExceptionEndsOnlyItsOperation) {
    OperationQueue queue;
    Recorder recorder;
    queue.addOperation(std::make_shared<FnOperation>(
        [](FnOperation&) { throw std::runtime_error("broken page"); }));
    // It can be recorded only if the queue goes on working after the exception.
    queue.addOperation(recording(recorder, "after", 0));
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(recorder.order(), std::vector<std::string>{"after"});
}

TEST(OperationQueueTest, WaitOnIdleQueueReturnsAndDestructionDropsPendingWork) {
    Recorder recorder;
    {
        OperationQueue queue;
        // Nothing has been added yet, so there is no finishing operation that could wake a waiter;
        // the call has to return by itself.
        queue.waitUntilAllOperationsAreFinished();
        queue.setSuspended(true);
        // The queue is destroyed at the end of this block with the operation still waiting. The
        // recorder is declared outside, so it can be read afterwards.
        queue.addOperation(recording(recorder, "never", 8));
    }
    EXPECT_TRUE(recorder.order().empty());
}

}  // namespace
}  // namespace qm
