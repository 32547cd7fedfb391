/*
 * Counts running detached threads in one shared state, so that the end of the program can wait for
 * them. A start raises the count, the thread lowers it as its last act, and the waiters sleep on
 * the condition variable until it is 0 or time is up.
 */
#include "platform/detached_threads.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace qm {

namespace {

struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

// Never destroyed: a thread may still end after the process's statics have gone.
Running& running() {
    static auto* const state = new Running;  // NOLINT(cppcoreguidelines-owning-memory)
    return *state;
}

}  // namespace

bool startDetachedThread(std::function<void()> work) {
    Running& state = running();
    {
        const std::lock_guard lock(state.mutex);
        // Counted before the thread exists, so a wait that follows at once cannot miss it.
        ++state.count;
    }
    try {
        std::thread([&state, work = std::move(work)]() mutable {
            work();
            // What the work held goes before the thread counts as ended.
            work = nullptr;
            const std::lock_guard lock(state.mutex);
            --state.count;
            state.ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        const std::lock_guard lock(state.mutex);
        --state.count;
        return false;
    }
    return true;
}

bool waitForDetachedThreads(std::chrono::milliseconds limit) {
    Running& state = running();
    std::unique_lock lock(state.mutex);
    // The predicate is tested first, so with no thread left this returns without waiting.
    return state.ended.wait_for(lock, limit, [&] { return state.count == 0; });
}

int endAfterDetachedThreads(int status, std::chrono::milliseconds limit) {
    if (!waitForDetachedThreads(limit)) {
        // quick_exit runs no static destructors and does not flush the C streams, so that is done
        // before.
        std::fflush(nullptr);
        std::quick_exit(status);
    }
    return status;
}

}  // namespace qm
