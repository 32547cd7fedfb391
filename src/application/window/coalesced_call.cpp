/*
 * Folds repeated requests into one queued call. The first schedule() sets a flag and queues
 * flush() on the context's event loop; further ones return at once until flush() clears the flag.
 */
#include "application/window/coalesced_call.h"

#include <QMetaObject>

#include <memory>
#include <utility>

namespace qm {

CoalescedCall::CoalescedCall(QObject* context, std::function<void()> function)
    : context_(context),
      function_(std::move(function)),
      self_(std::make_shared<CoalescedCall*>(this)) {}

CoalescedCall::~CoalescedCall() {
    *self_ = nullptr;
}

void CoalescedCall::schedule() {
    if (scheduled_ || !context_) {
        return;
    }
    scheduled_ = true;
    QMetaObject::invokeMethod(
        context_.data(),
        [self = std::weak_ptr<CoalescedCall*>(self_)] {
            const std::shared_ptr<CoalescedCall*> alive = self.lock();
            if (alive && *alive) {
                (*alive)->flush();
            }
        },
        Qt::QueuedConnection);
}

void CoalescedCall::flush() {
    // After a direct flush() the queued one still arrives and stops here, unless schedule() was
    // called again meanwhile.
    if (!scheduled_) {
        return;
    }
    // Cleared first, so that the function may schedule itself again.
    scheduled_ = false;
    if (function_) {
        function_();
    }
}

}  // namespace qm
