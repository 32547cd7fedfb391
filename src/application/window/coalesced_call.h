// Runs a function once in a later turn of the event loop however often it was asked for before
// then.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace qm {

class CoalescedCall {
  public:
    // `context` bounds the call's life: nothing runs once it has gone.
    CoalescedCall(QObject* context, std::function<void()> function);
    ~CoalescedCall();
    CoalescedCall(const CoalescedCall&) = delete;
    CoalescedCall& operator=(const CoalescedCall&) = delete;

    void schedule();
    bool isScheduled() const { return scheduled_; }
    // Runs a scheduled call now.
    void flush();

  private:
    QPointer<QObject> context_;
    std::function<void()> function_;
    bool scheduled_ = false;
    // Cleared on destruction, so that a queued call never reaches a dead object.
    std::shared_ptr<CoalescedCall*> self_;
};

}  // namespace qm
