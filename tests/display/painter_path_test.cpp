/*
 * Checks that a path built from rectangles converts to the path Qt itself builds.
 */
#include "display/painter_path.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(PainterPathTest, PolygonsBecomeTheSubpathsOfQtRectangles) {
    Path path;
    EXPECT_TRUE(toPainterPath(path).isEmpty());

    const RectD rects[] = {RectD(1, 2, 3, 4), RectD(5, 5, 0, 3), RectD(10, 10, -2, -5),
                           RectD(0, 0, 0, 0)};
    QPainterPath expected;
    for (const RectD& r : rects) {
        path.addRect(r);
        expected.addRect(r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    const QPainterPath converted = toPainterPath(path);
    EXPECT_EQ(converted, expected);
    // Qt stores five elements per rectangle and skips one with zero width and height, so three of
    // the four remain: 3 * 5 = 15.
    EXPECT_EQ(converted.elementCount(), 15);
    EXPECT_EQ(converted.boundingRect(), QRectF(1, 2, 9, 8));
}

}  // namespace
}  // namespace qm
