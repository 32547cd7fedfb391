#include "platform/detached_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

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

// A static object whose destruction ends the process with code 3: it shows whether a program's
// statics were destroyed.
struct DestroyedStatics {
    ~DestroyedStatics() { std::_Exit(3); }
};

// Ends the process as a program's main does, with a detached thread still running or ended.
[[noreturn]] void endProgram(bool threadStillRunning) {
    static DestroyedStatics statics;
    static std::atomic<bool> release{false};
    if (!qm::startDetachedThread([] {
            while (!release) {
                std::this_thread::sleep_for(1ms);
            }
        })) {
        std::_Exit(4);
    }
    release = !threadStillRunning;
    std::exit(qm::endAfterDetachedThreads(7, 200ms));
}

TEST(DetachedThreadsDeathTest, AProgramEndsWithoutDestroyingItsStaticsUnderARunningThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Still running after the wait: the process ends at once with the status.
    EXPECT_EXIT(endProgram(true), ::testing::ExitedWithCode(7), "");
    // Ended in time: the status comes back for main to return, and the statics go as usual.
    EXPECT_EXIT(endProgram(false), ::testing::ExitedWithCode(3), "");
}

}  // namespace
