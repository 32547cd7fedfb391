/*
 * Checks the zoom step lookups in both directions, first with chosen magnifications on, between
 * and beyond the steps, then by walking the whole step table.
 */
#include "application/window/zoom_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZoomStepsTest, StepsAreStrictlyAboveOrBelowAndStopAtTheLimits) {
    struct Case {
        double magnification;
        double in;
        double out;
    };
    const Case cases[] = {
        {1.0, 1.5, 0.75},
        {0.07, 0.1, 0.05},
        {0.06, 0.1, 0.05},
        {0.75, 1.0, 0.5},
        {1.2, 1.5, 1.0},
        {4.0, 6.0, 3.0},
        // At and beyond the ends the end step is given again.
        {6.0, 6.0, 4.0},
        {8.0, 6.0, 6.0},
        {0.05, 0.1, 0.05},
        {0.01, 0.05, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.magnification));
        // Compared exactly, so a step must come back unrounded: 1.2 gives 1.5 above and 1.0 below.
        EXPECT_EQ(qm::zoomStepAbove(c.magnification), c.in);
        EXPECT_EQ(qm::zoomStepBelow(c.magnification), c.out);
    }
}

TEST(ZoomStepsTest, EveryStepIsReachedFromItsNeighbour) {
    // Writing the bound as i + 1 avoids subtracting from an unsigned size, which would wrap for an
    // empty table.
    for (std::size_t i = 0; i + 1 < qm::kZoomSteps.size(); ++i) {
        EXPECT_EQ(qm::zoomStepAbove(qm::kZoomSteps[i]), qm::kZoomSteps[i + 1]);
        EXPECT_EQ(qm::zoomStepBelow(qm::kZoomSteps[i + 1]), qm::kZoomSteps[i]);
    }
}

}  // namespace
