/*
 * Finds the neighbouring zoom step by binary search in the ascending kZoomSteps: 1.2 goes up to
 * 1.5 and down to 1.0.
 */
#include "application/window/zoom_steps.h"

#include <algorithm>

namespace qm {

double zoomStepAbove(double magnification) {
    const auto* const step = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), magnification);
    return step == kZoomSteps.end() ? kZoomSteps.back() : *step;
}

double zoomStepBelow(double magnification) {
    const auto* const step = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), magnification);
    return step == kZoomSteps.begin() ? kZoomSteps.front() : *(step - 1);
}

}  // namespace qm
