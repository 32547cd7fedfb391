/*
 * Checks the arithmetic that places a split view's divider, with plain numbers and no widgets. One
 * function limits a drag, one turns a divider position into a width to remember, and one turns
 * that width back into a position. Remembered widths count the divider, and in a narrow window the
 * side bar's minimum wins over the page pane's.
 */
#include "application/window/split_view_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace qm::split;

TEST(SplitViewRulesTest, ADragKeepsTheSideBarAtItsMinimum) {
    // 899 is 900 less the 1-point divider; taking off the side bar's minimum of 150 leaves 749.
    EXPECT_EQ(constrainMaxCoordinate(899), 749);
    struct Case {
        const char* name;
        double origin;
        double delta;
        double expected;
    };
    // A split view 900 wide with a 1-point divider: the divider may go from 200 to 749.
    const Case cases[] = {
        {"to the right", 600, 40, 640},
        {"to the left", 600, -250, 350},
        {"up to the side bar's minimum", 600, 149, 749},
        {"not beyond it", 600, 200, 749},
        {"down to the page pane's minimum", 600, -400, 200},
        {"not beyond it", 600, -590, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dividerPositionForDrag(c.origin, c.delta, 900, 1), c.expected);
    }
}

TEST(SplitViewRulesTest, ShowingRestoresTheRememberedWidthWithinLimits) {
    EXPECT_EQ(sideBarWidthToRemember(900, 650), 250);
    struct Case {
        const char* name;
        double splitWidth;
        double remembered;
        double expected;
    };
    const Case cases[] = {
        {"remembered width", 900, 250, 650},
        {"nothing remembered: the default width", 900, 0, 900 - kDefaultSideBarWidth},
        {"remembered too narrow: the minimum", 900, 40, 749},
        {"remembered too wide: the page pane keeps its minimum", 900, 850, 200},
        {"a narrow window: the side bar's minimum wins", 300, 250, 149},
        {"narrower than the side bar's minimum", 100, 250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 300 the upper limit, 300 - 1 - 150 = 149, beats the page pane's 200; at 100 it would
        // be -51, so 0 is used.
        EXPECT_EQ(dividerPositionForShowing(c.splitWidth, c.remembered, 1), c.expected);
    }
}

}  // namespace
