/*
 * Checks the pure arithmetic behind the thumbnail strip: how many columns fit a width, where each
 * cell lies, which cells a rectangle meets, and how an image and its title sit inside a cell. A
 * grid shape is computed from the width first, and the cell functions then work from that shape.
 * Cells are 112 by 135, and rows repeat every 147 points from y 2.
 */
#include "application/thumbnails/thumbnail_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qm::RectD;
using namespace qm::thumbnails;

// A column needs 144 points and there is at least one. The positions fit a margin of 16 plus equal
// gaps rounded down: at 288 the spare 288 - 32 - 224 = 32 is split over 3 gaps of 10, giving 16 +
// 10 = 26 and 26 + 112 + 10 = 148. At 100 the spare is negative, so the gap is 0 and x is 16.
TEST(ThumbnailGridTest, ColumnsAndColumnPositionsByWidth) {
    struct Case {
        double width;
        long long columns;
        std::vector<double> x;  // of the columns
    };
    const Case cases[] = {
        {100, 1, {16}},      {200, 1, {44}},           {287, 1, {87}}, {288, 2, {26, 148}},
        {431, 2, {74, 244}}, {432, 3, {32, 160, 288}}, {0, 1, {16}},   {-50, 1, {16}},
    };
    for (const Case& c : cases) {
        const GridShape shape = gridShapeForWidth(c.width);
        EXPECT_EQ(shape.columns, c.columns) << c.width;
        for (std::size_t column = 0; column < c.x.size(); ++column) {
            EXPECT_EQ(cellFrame(static_cast<long long>(column), shape).minX(), c.x[column])
                << c.width << " column " << column;
        }
    }
}

TEST(ThumbnailGridTest, RowsAndContentHeight) {
    const GridShape twoColumns = gridShapeForWidth(288);
    // Ten cells make 5 rows; the last starts at 2 + 4 * 147 = 590, and 590 + 135 plus 2 below
    // gives 727. Nine cells need the same 5 rows.
    EXPECT_EQ(contentHeight(10, twoColumns), 727);
    EXPECT_EQ(cellFrame(9, twoColumns), RectD(148, 590, 112, 135));
    EXPECT_EQ(cellFrame(8, twoColumns), RectD(26, 590, 112, 135));
    EXPECT_EQ(contentHeight(9, twoColumns), 727);
    EXPECT_EQ(contentHeight(1, twoColumns), 139);
    // No cells: no height at all rather than a negative one.
    EXPECT_EQ(contentHeight(0, twoColumns), 0);
    EXPECT_EQ(contentHeight(-3, twoColumns), 0);
}

TEST(ThumbnailGridTest, CellsInRectangles) {
    const GridShape shape = gridShapeForWidth(288);  // 2 columns; rows at y 2, 149, 296, 443, 590
    struct Case {
        const char* what;
        RectD rect;
        long long count;
        std::vector<long long> cells;
    };
    // Touching edges do not count as meeting. Row 0 ends at 137 and row 1 starts at 149, so a
    // rectangle from 139 to 147 finds nothing, and one ending at 149 finds row 0 only.
    const Case cases[] = {
        {"top at 0", {0, 0, 288, 100}, 10, {0, 1}},
        {"above the first row", {0, -50, 288, 60}, 10, {0, 1}},
        {"top 300 starts at row 2", {0, 300, 288, 100}, 10, {4, 5}},
        {"top in the gap below row 0", {0, 140, 288, 200}, 10, {2, 3, 4, 5}},
        {"top and bottom in gaps", {0, 139, 288, 8}, 10, {}},
        {"bottom edge touches a row's top", {0, 0, 288, 149}, 10, {0, 1}},
        {"last row half full", {0, 500, 288, 400}, 9, {6, 7, 8}},
        {"below everything", {0, 900, 288, 100}, 10, {}},
        {"only the right column", {200, 0, 50, 300}, 10, {1, 3, 5}},
        {"empty rectangle", {0, 0, 288, 0}, 10, {}},
        {"no cells", {0, 0, 288, 500}, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellsInRect(c.rect, c.count, shape), c.cells) << c.what;
    }
}

TEST(ThumbnailGridTest, EveryScrollPositionFindsTheCellsInView) {
    // A 600-point view over 3,000 cells in one column: at any scroll offset the cells found are
    // exactly those whose frames meet the view.
    const GridShape shape = gridShapeForWidth(200);
    const long long count = 3000;
    // The height is 3000 * 147 - 8 = 440992, so the last offset tried is 440985, still above the
    // end of the last cell at 440990. That is why no offset may come back empty.
    for (double top = 0; top < contentHeight(count, shape); top += 7.5) {
        const RectD view(0, top, 200, 600);
        const auto cells = cellsInRect(view, count, shape);
        ASSERT_FALSE(cells.empty()) << top;
        EXPECT_TRUE(cellFrame(cells.front(), shape).intersects(view)) << top;
        if (cells.front() > 0) {
            EXPECT_FALSE(cellFrame(cells.front() - 1, shape).intersects(view)) << top;
        }
        if (cells.back() + 1 < count) {
            EXPECT_FALSE(cellFrame(cells.back() + 1, shape).intersects(view)) << top;
        }
        // With both ends exact, a count equal to the span rules out gaps or repeats in between.
        EXPECT_EQ(cells.back() - cells.front() + 1, static_cast<long long>(cells.size())) << top;
    }
}

// Angles are taken modulo 360, negative ones included, so -270 and 450 both act as 90. An angle
// that is no multiple of 90, such as 45, leaves the image unturned.
TEST(ThumbnailGridTest, RotationTurns) {
    struct Case {
        int degrees;
        qm::AffineTransform expected;
    };
    const qm::AffineTransform quarter{0, 1, -1, 0, 0, 0};
    const qm::AffineTransform half{-1, 0, 0, -1, 0, 0};
    const qm::AffineTransform threeQuarters{0, -1, 1, 0, 0, 0};
    const Case cases[] = {
        {90, quarter},        {-270, quarter}, {450, quarter},
        {180, half},          {-180, half},    {270, threeQuarters},
        {-90, threeQuarters}, {0, {}},         {360, {}},
        {-360, {}},           {45, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transformForRotation(c.degrees), c.expected) << c.degrees;
    }
    // A quarter turn takes the x axis to the y axis: clockwise on a screen whose y grows down.
    const qm::PointD turned = transformForRotation(90).apply(qm::PointD{1, 0});
    EXPECT_EQ(turned, (qm::PointD{0, 1}));
}

TEST(ThumbnailGridTest, FittedImageAndTitleFrames) {
    // The longer side becomes 100 and the shorter one is centred: 200 by 100 shrinks to 100 by 50,
    // with (100 - 50) / 2 = 25 above. A side of 0 gives a null rectangle.
    EXPECT_EQ(fittedImageRect(200, 100), RectD(0, 25, 100, 50));
    EXPECT_EQ(fittedImageRect(77, 100), RectD(11.5, 0, 77, 100));
    EXPECT_EQ(fittedImageRect(300, 300), RectD(0, 0, 100, 100));
    EXPECT_TRUE(fittedImageRect(0, 100).isNull());

    // Centred whatever the width, the highlight 6 wider and 1 lower.
    EXPECT_EQ(titleFrame(10), RectD(51, 115, 10, 20));
    EXPECT_EQ(titleFrame(31), RectD(40.5, 115, 31, 20));
    EXPECT_EQ(titleSelectionFrame(titleFrame(10)), RectD(48, 116, 16, 20));
}

}  // namespace
