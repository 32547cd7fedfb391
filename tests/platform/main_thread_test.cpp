/*
 * Checks two ways of handing work to the main thread: an executor that queues it on Qt's event
 * loop, and a manual one that keeps it until a test asks. Work may be posted from another thread,
 * but runs in posting order on the thread that turns the loop or calls the run method.
 */
#include "platform/main_thread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <memory>
#include <thread>
#include <vector>

#include "support/qt_application.h"

namespace qm {
namespace {

TEST(MainThreadTest, QtExecutorRunsWorkOnTheMainThreadInOrder) {
    QApplication& app = test::ensureApplication();
    QtMainThreadExecutor executor(&app);
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            // The index is captured by value, as the loop will have moved on when the work runs.
            executor.post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    poster.join();
    EXPECT_TRUE(order.empty());  // nothing runs until the event loop turns
    QElapsedTimer timer;
    timer.start();
    // Bounded, so lost work fails the comparison below instead of hanging the test.
    while (order.size() < 3 && timer.elapsed() < 5000) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (const auto& id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(MainThreadTest, WorkForADestroyedContextIsDropped) {
    test::ensureApplication();
    bool ran = false;
    {
        // The context dies at the end of this block with the work still queued; the flag lives
        // outside, so a late run would be seen.
        auto context = std::make_unique<QObject>();
        QtMainThreadExecutor executor(context.get());
        executor.post([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(MainThreadTest, ManualExecutorRunsWhenAsked) {
    ManualExecutor executor;
    int runs = 0;
    std::thread poster([&] { executor.post([&] { ++runs; }); });
    // Blocks until the other thread's item has arrived; without it runPending() could come too
    // early.
    EXPECT_TRUE(executor.waitForPending(1));
    poster.join();
    EXPECT_EQ(runs, 0);
    executor.post([&] { executor.post([&] { ++runs; }); });
    // Work posted during the run counts too: the thread's item, the outer item and the inner one
    // it posts.
    EXPECT_EQ(executor.runPending(), 3);
    EXPECT_EQ(runs, 2);
}

TEST(MainThreadTest, RunOneRunsOnlyTheOldestItem) {
    ManualExecutor executor;
    std::vector<int> order;
    executor.post([&] {
        order.push_back(1);
        executor.post([&] { order.push_back(3); });
    });
    executor.post([&] { order.push_back(2); });
    EXPECT_TRUE(executor.runOne());
    EXPECT_EQ(order, std::vector<int>{1});
    // The first item posted a third behind the second, so two wait and the order stays first in,
    // first out.
    EXPECT_EQ(executor.pendingCount(), 2u);
    EXPECT_TRUE(executor.runOne());
    EXPECT_TRUE(executor.runOne());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // An empty queue is reported, not waited on.
    EXPECT_FALSE(executor.runOne());
}

}  // namespace
}  // namespace qm
