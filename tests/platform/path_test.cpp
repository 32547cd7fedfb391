/*
 * Adds rectangles to a path and checks the polygons they become, which of them are left out, and
 * the box around the result. Corners are kept as given, so a negative size or a zero width still
 * shows in the polygon. The bounding box, by contrast, comes out with its lowest corner first and
 * a size that is not negative.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace qm {
namespace {

TEST(PathTest, RectanglesBecomeClosedPolygonsFromTheirOrigin) {
    Path path;
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(path.boundingRect(), RectD(0, 0, 0, 0));

    path.addRect(RectD(1, 2, 3, 4));
    // The first corner stays the origin even when the size is negative: from (10, 10) the polygon
    // runs to x 8 and y 5.
    path.addRect(RectD(10, 10, -2, -5));
    // One side of zero length is enough to be kept as a line; only a rectangle with both sides
    // zero is dropped.
    path.addRect(RectD(3, 0, 0, 2));
    ASSERT_EQ(path.polygons().size(), 3u);
    EXPECT_EQ(path.polygons()[0], (Path::Polygon{{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
    EXPECT_EQ(path.polygons()[1], (Path::Polygon{{10, 10}, {8, 10}, {8, 5}, {10, 5}}));
    EXPECT_EQ(path.polygons()[2], (Path::Polygon{{3, 0}, {3, 0}, {3, 2}, {3, 2}}));
}

TEST(PathTest, RectanglesWithoutSizeOrPositionAddNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One value that is not finite, in the position or the size, is enough to leave the rectangle
    // out.
    for (const RectD& r : {RectD(0, 0, 0, 0), RectD(5, 7, 0, 0), RectD(inf, 0, 1, 1),
                           RectD(0, nan, 1, 1), RectD(0, 0, inf, 1), RectD(0, 0, 1, -inf)}) {
        Path path;
        path.addRect(r);
        EXPECT_TRUE(path.isEmpty())
            << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height;
    }
}

TEST(PathTest, BoundingRectCoversEveryCorner) {
    // In the case away from the origin x runs from 5 to 22 and y from 5 to 10, which gives 17 by
    // 5. A box that started at (0, 0) would be 22 by 10.
    struct Case {
        const char* name;
        std::vector<RectD> rects;
        RectD expected;
    };
    const Case cases[] = {
        {"one rectangle", {RectD(1, 2, 3, 4)}, RectD(1, 2, 3, 4)},
        {"negative size", {RectD(10, 10, -2, -5)}, RectD(8, 5, 2, 5)},
        {"apart, away from the origin",
         {RectD(5, 5, 1, 1), RectD(20, 8, 2, 2)},
         RectD(5, 5, 17, 5)},
        {"negative coordinates", {RectD(-4, -3, 1, 1), RectD(2, 1, 1, 1)}, RectD(-4, -3, 7, 5)},
        {"a line", {RectD(7, 9, 0, 4)}, RectD(7, 9, 0, 4)},
        {"nothing added", {RectD(7, 9, 0, 0)}, RectD(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        Path path;
        for (const RectD& r : c.rects) {
            path.addRect(r);
        }
        EXPECT_EQ(path.boundingRect(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace qm
