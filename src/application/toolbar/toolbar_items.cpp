/*
 * Turns a target's yes or no answers into enabled and disabled segments. Each validate() looks for
 * its own protocol on the target, gives up if that or the control is missing, and then sets
 * segments by fixed index. Answers are read afresh on each call, so validate() has to run again
 * after the state changes.
 */
#include "application/toolbar/toolbar_items.h"

namespace qm {

void BackAndForwardToolbarItem::validate() {
    // The protocols inherit their base virtually, which rules out a static_cast downwards. A null
    // target also gives null.
    const auto* const target =
        dynamic_cast<const BackAndForwardToolbarItemValidation*>(this->target());
    SegmentedControl* const control = view();
    if (!target || !control) {
        return;
    }
    control->setEnabled(target->canGoBack(), 0);
    control->setEnabled(target->canGoForward(), 1);
}

void ZoomToolbarItem::validate() {
    const auto* const target = dynamic_cast<const ZoomToolbarItemValidation*>(this->target());
    SegmentedControl* const control = view();
    if (!target || !control) {
        return;
    }
    // The segment count decides what each index means. With three segments at actual scale and
    // room to zoom both ways, the result is on, off, on.
    switch (control->segmentCount()) {
        case 3:
            control->setEnabled(target->canShrink(), 0);
            control->setEnabled(!target->isActualScale(), 1);
            control->setEnabled(target->canEnlarge(), 2);
            break;
        case 2:
            control->setEnabled(target->canShrink(), 0);
            control->setEnabled(target->canEnlarge(), 1);
            break;
        default:
            control->setEnabled(!target->isActualScale(), 0);
            break;
    }
}

void RotationToolbarItem::validate() {
    const auto* const target = dynamic_cast<const RotationToolbarItemValidation*>(this->target());
    SegmentedControl* const control = view();
    if (!target || !control) {
        return;
    }
    control->setEnabled(target->canRotate(), 0);
}

void PreviousAndNextToolbarItem::validate() {
    const auto* const target =
        dynamic_cast<const PreviousAndNextToolbarItemValidation*>(this->target());
    SegmentedControl* const control = view();
    if (!target || !control) {
        return;
    }
    control->setEnabled(target->canMoveToPrevious(), 0);
    control->setEnabled(target->canMoveToNext(), 1);
}

}  // namespace qm
