/*
 * Queues work for later execution, either in a Qt event loop or in a locked list that is emptied
 * on request, oldest item first.
 */
#include "platform/main_thread.h"

#include <QMetaObject>
#include <QObject>
#include <chrono>

namespace qm {

QtMainThreadExecutor::QtMainThreadExecutor(QObject* context) : context_(context) {}

void QtMainThreadExecutor::post(std::function<void()> work) {
    // Queued even when called from the context's own thread, so the work does not run inside
    // post().
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

void ManualExecutor::post(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    posted_.notify_all();
}

int ManualExecutor::runPending() {
    int ran = 0;
    // Work that posts more work extends this loop; work that always posts again would keep it from
    // ending.
    while (runOne()) {
        ++ran;
    }
    return ran;
}

bool ManualExecutor::runOne() {
    std::function<void()> work;
    {
        const std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return false;
        }
        work = std::move(pending_.front());
        pending_.pop_front();
    }
    // Run after the lock is released, since work may call post(), which takes the same
    // non-recursive mutex.
    work();
    return true;
}

bool ManualExecutor::waitForPending(std::size_t count, int timeoutMs) {
    std::unique_lock lock(mutex_);
    // Returns at once if enough is pending already; the condition also covers spurious wakeups.
    return posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return pending_.size() >= count; });
}

std::size_t ManualExecutor::pendingCount() const {
    const std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace qm
