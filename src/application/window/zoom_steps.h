// The fixed magnifications the zoom commands step through.
#pragma once

#include <array>

#include "application/window/window_state.h"

namespace qm {

inline constexpr std::array kZoomSteps{0.05, 0.1, 0.15, 0.2, 0.3, 0.4, 0.5,
                                       0.75, 1.0, 1.5,  2.0, 3.0, 4.0, 6.0};
static_assert(kZoomSteps.front() == kSmallestMagnification &&
              kZoomSteps.back() == kLargestMagnification);

// The first step strictly above `magnification`; the largest step when none is.
double zoomStepAbove(double magnification);
// The last step strictly below `magnification`; the smallest step when none is.
double zoomStepBelow(double magnification);

}  // namespace qm
