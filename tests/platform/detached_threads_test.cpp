#include "platform/detached_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;

TEST(DetachedThreadsTest, AreWaitedForUntilTheirWorkAndWhatItHeldHaveGone) {
    std::mutex gate;
    std::unique_lock held(gate);
    auto payload = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = payload;
    std::atomic<bool> ran{false};
    ASSERT_TRUE(qm::startDetachedThread([&gate, &ran, payload = std::move(payload)] {
        const std::lock_guard wait(gate);
        ran = *payload == 7;
    }));
    // Blocked on the gate: still running after the wait's limit.
    EXPECT_FALSE(qm::waitForDetachedThreads(50ms));
    held.unlock();
    ASSERT_TRUE(qm::waitForDetachedThreads(10s));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
