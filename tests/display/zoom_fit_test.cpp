/*
 * Table-driven checks of the arithmetic behind zooming and panning: fitting a view to its clip
 * area, keeping a magnification within its limits, choosing scrollers and moving the origin during
 * a drag. Every input is passed as an argument, so the tests share no state and can run in any
 * order. An empty optional stands for a size or request that yields no magnification, which is
 * different from a result clamped to 0.05 or 6.0. Table rows carry a name or value that is
 * streamed into the failure message.
 */
#include "display/zoom_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using qm::SizeD;

// Paged mode takes the smaller of the two clip-to-view ratios: a 600 × 800 view in 900 × 600 gives
// min(1.5, 0.75) = 0.75. Continuous mode ignores the height, so 800 × 5000 in 600 × 100 still
// gives 600 / 800 = 0.75. The last two rows reach the limits: min(90, 60) is lowered to 6.0 and
// 0.006 is raised to 0.05.
TEST(ZoomFitTest, FitMagnifications) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        bool continuous;
        SizeD view;
        SizeD clip;
        std::optional<double> expected;
    } cases[] = {
        {"paged: the smaller ratio", false, {600, 800}, {900, 600}, 0.75},
        {"paged: width limits", false, {1200, 400}, {900, 600}, 0.75},
        {"continuous: width only", true, {800, 5000}, {600, 100}, 0.75},
        {"continuous: flat column", true, {800, 0}, {600, 900}, 0.75},
        {"paged: no page area", false, {600, 0}, {900, 600}, std::nullopt},
        {"paged: no pages", false, {0, 0}, {900, 600}, std::nullopt},
        {"continuous: no width", true, {0, 800}, {600, 900}, std::nullopt},
        {"no clip view", false, {600, 800}, {0, 0}, std::nullopt},
        {"not a number", false, {nan, 800}, {900, 600}, std::nullopt},
        {"kept at the top", false, {10, 10}, {900, 600}, 6.0},
        {"kept at the bottom", true, {100000, 10}, {600, 600}, 0.05},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = qm::fitMagnification(c.continuous, c.view, c.clip);
        // This has to be an ASSERT: it ends the test on a mismatch, so the dereference of the
        // expected value below never meets an empty optional.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.name;
        }
    }
}

// The fit is first tried with the whole width, and the scroller's width is given up only if the
// column at that magnification is taller than the area. A height exactly equal to the area still
// counts as fitting. In the narrow pane, 10 / 800 = 0.0125 is raised to the lower limit.
TEST(ZoomFitTest, AContinuousFitLeavesRoomForTheVerticalScroller) {
    const struct {
        const char* name;
        SizeD view;
        SizeD area;
        double scroller;
        std::optional<double> expected;
    } cases[] = {
        // 800 wide at 0.75 is 600: 3000 tall, taller than the area, so the scroller takes 15.
        {"tall column", {800, 4000}, {600, 500}, 15, 585.0 / 800},
        // 400 tall at 0.75 fits the area: no scroller, the whole width.
        {"short column", {800, 400}, {600, 500}, 15, 0.75},
        {"exactly the area's height", {800, 500 / 0.75}, {600, 500}, 15, 0.75},
        {"scroller drawn over the content", {800, 4000}, {600, 500}, 0, 0.75},
        {"no width", {0, 4000}, {600, 500}, 15, std::nullopt},
        {"no area", {800, 4000}, {0, 0}, 15, std::nullopt},
        // A pane no wider than the scroller keeps the fit of the whole width.
        {"pane narrower than the scroller", {800, 4000}, {10, 500}, 15, 0.05},
    };
    for (const auto& c : cases) {
        const std::optional<double> got =
            qm::continuousFitMagnification(c.view, c.area, c.scroller);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.name;
        }
    }
}

// Both limits are inclusive. A positive finite request outside them is moved to the nearer one,
// while zero, negative and infinite requests give no value instead of being clamped.
TEST(ZoomFitTest, MagnificationsAreKeptWithinTheLimits) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double requested;
        std::optional<double> kept;
    } cases[] = {
        {1.5, 1.5}, {0.05, 0.05},      {6.0, 6.0},         {0.01, 0.05},
        {7.0, 6.0}, {0, std::nullopt}, {-1, std::nullopt}, {inf, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::keptMagnification(c.requested), c.kept) << c.requested;
    }
}

// The second argument matters only when the first is true, where it turns on the second field.
// With the first false, both fields are true either way.
TEST(ZoomFitTest, ScrollersFollowTheMode) {
    EXPECT_EQ(qm::scrollersFor(true, false), (qm::ScrollerPolicy{false, false}));
    EXPECT_EQ(qm::scrollersFor(true, true), (qm::ScrollerPolicy{false, true}));
    EXPECT_EQ(qm::scrollersFor(false, false), (qm::ScrollerPolicy{true, true}));
    EXPECT_EQ(qm::scrollersFor(false, true), (qm::ScrollerPolicy{true, true}));
}

TEST(ZoomFitTest, DragMovesTheDocumentWithThePointer) {
    // A 1000 × 2000 document seen through a 400 × 300 clip area at (100, 100).
    const auto pan = [](qm::PointD delta, double magnification) {
        // The scroller flags are not set here, so a row that needs an axis without its scroller
        // has to switch it off itself.
        qm::DragPan p;
        p.clipBase = {100, 100};
        p.pointerDelta = delta;
        p.magnification = magnification;
        p.viewFrame = {1000, 2000};
        p.visible = {100, 100, 400, 300};
        p.clipBounds = {100, 100, 400, 300};
        return p;
    };
    qm::DragPan noHorizontal = pan({30, -20}, 1);
    noHorizontal.hasHorizontalScroller = false;
    qm::DragPan allVisibleVertically = pan({30, -20}, 1);
    // The height now equals the 300 visible, so nothing is hidden vertically and y stays at 100.
    allVisibleVertically.viewFrame.height = 300;
    const struct {
        const char* name;
        qm::DragPan pan;
        qm::PointD origin;
    } cases[] = {
        {"pointer right and up", pan({30, -20}, 1), {70, 120}},
        {"at magnification 2 half as far", pan({30, -20}, 2), {85, 110}},
        {"at magnification 0.5 twice as far", pan({30, -20}, 0.5), {40, 140}},
        {"stops at the top-left", pan({500, 500}, 1), {0, 0}},
        {"stops at the far edges", pan({-5000, -5000}, 1), {600, 1700}},
        {"axis without a scroller stays", noHorizontal, {100, 120}},
        {"axis with nothing hidden stays", allVisibleVertically, {70, 100}},
    };
    for (const auto& c : cases) {
        // The origin is the base minus the pointer's movement divided by the magnification: 100 -
        // 30 / 2 = 85 at magnification 2. It is then held between 0 and the frame size less the
        // clip size, here 1000 - 400 = 600 and 2000 - 300 = 1700.
        const qm::PointD got = qm::dragOrigin(c.pan);
        EXPECT_DOUBLE_EQ(got.x, c.origin.x) << c.name;
        EXPECT_DOUBLE_EQ(got.y, c.origin.y) << c.name;
    }
}

}  // namespace
