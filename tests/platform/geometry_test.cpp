/*
 * Pins down the arithmetic of rectangles and affine transforms on plain values, with no shared
 * state between the tests. The rectangle checks cover negative sizes, null and empty operands and
 * half-open edges; the transform checks cover the order of composition, inversion and the mapping
 * of a rectangle to its bounding box.
 */
#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qm {
namespace {

TEST(RectTest, StandardisesNegativeSizes) {
    // The corner opposite the origin is (10 - 4, 20 - 6) = (6, 14), which becomes the standardised
    // origin. The accessors give standardised values without a call to standardized() first.
    const RectD r{10, 20, -4, -6};
    EXPECT_EQ(r.standardized(), (RectD{6, 14, 4, 6}));
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.width(), 4);
}

TEST(RectTest, IntersectionRules) {
    struct Case {
        RectD a, b;
        RectD expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, RectD::null()},  // touching edges only
        {{0, 0, 10, 10}, {2, 2, 0, 5}, RectD::null()},   // empty intersects nothing
        {{0, 0, 10, 10}, RectD::null(), RectD::null()},
        {{10, 10, -10, -10}, {5, 5, 10, 10}, {5, 5, 5, 5}},  // standardised first
    };
    for (const Case& c : cases) {
        const RectD got = c.a.intersection(c.b);
        // A null result is asked for by isNull() rather than compared, and intersects() must agree
        // with intersection() in both branches.
        if (c.expected.isNull()) {
            EXPECT_TRUE(got.isNull());
            EXPECT_FALSE(c.a.intersects(c.b));
        } else {
            EXPECT_EQ(got, c.expected);
            EXPECT_TRUE(c.a.intersects(c.b));
        }
    }
}

TEST(RectTest, UnionIgnoresNullAndContainmentIsHalfOpen) {
    const RectD r{0, 0, 10, 10};
    EXPECT_EQ(r.united(RectD::null()), r);
    EXPECT_EQ(RectD::null().united(r), r);
    // x spans 0 to 25 and y spans -5 to 10, hence a height of 15.
    EXPECT_EQ(r.united({20, -5, 5, 5}), (RectD{0, -5, 25, 15}));
    EXPECT_TRUE(r.contains(PointD{0, 0}));
    EXPECT_FALSE(r.contains(PointD{10, 5}));
    EXPECT_FALSE((RectD{0, 0, 0, 10}).contains(PointD{0, 5}));
    // The edges go outwards to whole numbers: 0.5 to 1.5 and 0.2 to 1.2 both become 0 to 2.
    EXPECT_EQ((RectD{0.5, 0.2, 1, 1}).integral(), (RectD{0, 0, 2, 2}));
}

TEST(AffineTransformTest, ConcatenationOrder) {
    const auto scale = AffineTransform::scale(2, 3);
    const auto move = AffineTransform::translation(10, 20);
    // Scale first, then move.
    EXPECT_EQ(AffineTransform::concat(scale, move).apply(PointD{1, 1}), (PointD{12, 23}));
    // Move first, then scale.
    EXPECT_EQ(AffineTransform::concat(move, scale).apply(PointD{1, 1}), (PointD{22, 63}));
    // A context's translate/scale calls act on the space before the current transform.
    EXPECT_EQ(move.scaledBy(2, 3).apply(PointD{1, 1}), (PointD{12, 23}));
    // The move comes first: (1 + 10) * 2 = 22 and (1 + 20) * 3 = 63.
    EXPECT_EQ(scale.translatedBy(10, 20).apply(PointD{1, 1}), (PointD{22, 63}));
}

TEST(AffineTransformTest, InverseAndRectMapping) {
    const auto t = AffineTransform::rotation(std::numbers::pi / 2).translatedBy(5, 0);
    const auto inverse = t.inverted();
    ASSERT_TRUE(inverse.has_value());
    // A round trip through both transforms must give the point back, within rounding, as the sine
    // and cosine of pi / 2 are not exact in doubles.
    const PointD p = inverse->apply(t.apply(PointD{3, 4}));
    EXPECT_NEAR(p.x, 3, 1e-9);
    EXPECT_NEAR(p.y, 4, 1e-9);
    // A zero scale flattens the plane onto a line, so no inverse exists.
    EXPECT_FALSE(AffineTransform::scale(0, 1).inverted().has_value());

    // A quarter turn takes (x, y) to (-y, x), so the 20 by 10 rectangle covers x from -10 to 0 and
    // y from 0 to 20.
    const RectD mapped = AffineTransform::rotation(std::numbers::pi / 2).apply(RectD{0, 0, 20, 10});
    EXPECT_NEAR(mapped.minX(), -10, 1e-9);
    EXPECT_NEAR(mapped.minY(), 0, 1e-9);
    EXPECT_NEAR(mapped.width(), 10, 1e-9);
    EXPECT_NEAR(mapped.height(), 20, 1e-9);
}

}  // namespace
}  // namespace qm
