// Hands work to the main thread. The application posts through Qt's event loop; tests use a
// manual executor and run the posted work when they choose.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace qm {

class MainThreadExecutor {
  public:
    virtual ~MainThreadExecutor() = default;
    // Safe from any thread; `work` runs later on the main thread, in posting order.
    virtual void post(std::function<void()> work) = 0;
};

// Posts through the Qt event loop of `context`'s thread. Work still queued when `context` is
// destroyed is dropped; `context` must outlive the executor.
class QtMainThreadExecutor final : public MainThreadExecutor {
  public:
    explicit QtMainThreadExecutor(QObject* context);
    void post(std::function<void()> work) override;

  private:
    QObject* context_;
};

// Collects posted work until the test runs it.
class ManualExecutor final : public MainThreadExecutor {
  public:
    void post(std::function<void()> work) override;
    // Runs what was posted, including work posted meanwhile; returns how many ran.
    int runPending();
    // Runs the oldest pending item only; false when nothing was pending.
    bool runOne();
    // Waits until at least `count` items are pending or the timeout passes.
    bool waitForPending(std::size_t count, int timeoutMs = 5000);
    std::size_t pendingCount() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace qm
