#include "platform/scroll_view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using qm::PointD;
using qm::RectD;
using qm::SizeD;

TEST(ScrollViewGeometryTest, ZoomAboutAnAnchorKeepsItOnScreen) {
    const PointD origin{500, 400};
    const PointD anchor{700, 500};
    for (double to : {0.25, 0.5, 1.7, 2.0, 6.0}) {
        const PointD next = qm::originKeepingAnchor(origin, 1.0, to, anchor);
        // Viewport position of the anchor: (anchor − origin) × magnification.
        EXPECT_NEAR((anchor.x - next.x) * to, 200, 1e-9) << to;
        EXPECT_NEAR((anchor.y - next.y) * to, 100, 1e-9) << to;
    }
}

TEST(ScrollViewGeometryTest, BaseConstraintClampsOrPinsAtTheStart) {
    const RectD doc{0, 0, 1000, 500};
    EXPECT_EQ(qm::baseConstrainBoundsRect({-20, 30, 400, 300}, doc), (RectD{0, 30, 400, 300}));
    EXPECT_EQ(qm::baseConstrainBoundsRect({900, 400, 400, 300}, doc), (RectD{600, 200, 400, 300}));
    // Smaller than the visible area: pinned at the document's start, not centred.
    EXPECT_EQ(qm::baseConstrainBoundsRect({-50, -50, 400, 800}, doc), (RectD{0, 0, 400, 800}));
    EXPECT_EQ(qm::baseConstrainBoundsRect({5, 5, 400, 300}, RectD{10, 20, 100, 100}),
              (RectD{10, 20, 400, 300}));
}

TEST(ScrollViewGeometryTest, FitAndCentre) {
    EXPECT_EQ(qm::magnificationToFit({0, 0, 600, 800}, {900, 600}), 0.75);
    EXPECT_EQ(qm::magnificationToFit({0, 0, 800, 100}, {600, 900}), 0.75);
    EXPECT_FALSE(qm::magnificationToFit({0, 0, 0, 800}, {900, 600}));
    EXPECT_FALSE(qm::magnificationToFit({0, 0, 600, 800}, {0, 600}));
    EXPECT_EQ(qm::originCentering({100, 200, 600, 800}, {1200, 800}), (PointD{-200, 200}));
}

TEST(ScrollViewGeometryTest, MagnificationLimits) {
    EXPECT_EQ(qm::clampMagnification(0.01, 0.05, 6.0), 0.05);
    EXPECT_EQ(qm::clampMagnification(10, 0.05, 6.0), 6.0);
    EXPECT_EQ(qm::clampMagnification(1.5, 0.05, 6.0), 1.5);
    EXPECT_FALSE(qm::clampMagnification(0, 0.05, 6.0));
    EXPECT_FALSE(qm::clampMagnification(-1, 0.05, 6.0));
    EXPECT_FALSE(qm::clampMagnification(std::numeric_limits<double>::quiet_NaN(), 0.05, 6.0));
    EXPECT_FALSE(qm::clampMagnification(std::numeric_limits<double>::infinity(), 0.05, 6.0));
}

TEST(ScrollViewGeometryTest, ScrollBarMirrorsTheOrigin) {
    // 2000 points at 1.5 in 400 pixels: 2600 pixels to scroll.
    EXPECT_EQ(qm::scrollBarRange(100, 0, 2000, 400, 1.5), (qm::ScrollBarRange{2600, 400, 150}));
    // A centred (negative) origin shows the bar at its start, with nothing to scroll.
    EXPECT_EQ(qm::scrollBarRange(-150, 0, 500, 800, 1.0), (qm::ScrollBarRange{0, 800, 0}));
    // A fractional overflow rounds the range up, so the end stays reachable.
    EXPECT_EQ(qm::scrollBarRange(1e9, 0, 1000.4, 400, 1.0).maximum, 601);
    EXPECT_EQ(qm::scrollBarRange(600.4, 0, 1000.4, 400, 1.0).value, 600);
    EXPECT_EQ(qm::originForScrollBarValue(150, 0, 1.5), 100);
}

TEST(ScrollViewGeometryTest, AnimationStepsAreGeometricAndExactAtTheEnds) {
    EXPECT_EQ(qm::interpolatedMagnification(0.5, 2.0, 0.0), 0.5);
    EXPECT_EQ(qm::interpolatedMagnification(0.5, 2.0, 1.0), 2.0);
    EXPECT_EQ(qm::interpolatedMagnification(0.3, 1.7, 1.0), 1.7);
    EXPECT_DOUBLE_EQ(qm::interpolatedMagnification(0.5, 2.0, 0.5), 1.0);
    EXPECT_EQ(qm::interpolatedMagnification(0.5, 2.0, 1.2), 2.0);
}

TEST(ScrollViewGeometryTest, WheelOffsets) {
    // Pixel deltas win; wheel away from the user scrolls towards the start.
    EXPECT_EQ(qm::wheelScrollOffset({0, 30}, {0, 120}, 3, 20, 2.0), (PointD{0, -15}));
    // One notch down: three lines of 20 pixels, in document units at magnification 0.5.
    EXPECT_EQ(qm::wheelScrollOffset({0, 0}, {0, -120}, 3, 20, 0.5), (PointD{0, 120}));
    EXPECT_EQ(qm::wheelScrollOffset({0, 0}, {-60, 0}, 3, 20, 1.0), (PointD{30, 0}));
    EXPECT_GT(qm::wheelMagnifyFactor(120), 1.0);
    EXPECT_LT(qm::wheelMagnifyFactor(-120), 1.0);
    EXPECT_DOUBLE_EQ(qm::wheelMagnifyFactor(120) * qm::wheelMagnifyFactor(-120), 1.0);
}

}  // namespace
