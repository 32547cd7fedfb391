/*
 * Lays thumbnails out in rows and columns and finds the cells that meet a rectangle.
 * gridShapeForWidth() comes first: its column count and gap feed the cell frames, the content
 * height and the search. The remaining functions place the image and title inside a cell.
 */
#include "application/thumbnails/thumbnail_grid.h"

#include <algorithm>
#include <cmath>

namespace qm::thumbnails {

GridShape gridShapeForWidth(double width) {
    // Cells of 112 with gaps of at least 32 between and around them, inside margins of 16.
    const double w = std::isfinite(width) ? std::clamp(width, 0.0, 1e9) : 0.0;
    // At least one column, since the other functions divide by this count.
    const long long columns = std::max(1LL, static_cast<long long>(std::floor(w / 144)));
    const double free =
        std::max(0.0, w - 2 * kSideMargin - static_cast<double>(columns) * kCellWidth);
    // Width 650 gives 4 columns; 650 - 32 - 448 leaves 170, shared by five gaps of 34.
    return {columns, std::floor(free / static_cast<double>(columns + 1))};
}
RectD cellFrame(long long index, const GridShape& shape) {
    // With 4 columns, index 5 is column 1 of row 1.
    const long long column = index % shape.columns;
    const long long row = index / shape.columns;
    const auto c = static_cast<double>(column);
    return {kSideMargin + c * kCellWidth + (c + 1) * shape.gap,
            kTopMargin + static_cast<double>(row) * kRowPitch, kCellWidth, kCellHeight};
}

double contentHeight(long long count, const GridShape& shape) {
    if (count <= 0) {
        return 0;
    }
    // Rounds up, so a partly filled row counts: 9 cells in 4 columns take 3 rows.
    const long long rows = (count + shape.columns - 1) / shape.columns;
    return static_cast<double>(rows) * kRowPitch - 8;
}

std::vector<long long> cellsInRect(const RectD& rect, long long count, const GridShape& shape) {
    std::vector<long long> cells;
    const RectD q = rect.standardized();
    if (q.isEmpty() || count <= 0 || !std::isfinite(q.minY()) || !std::isfinite(q.maxY())) {
        return cells;
    }
    const long long rowCount = (count + shape.columns - 1) / shape.columns;
    const auto rows = static_cast<double>(rowCount);
    // A top that falls in the gap between two rows starts at the row below the gap.
    const double first =
        std::clamp(std::floor((q.minY() - kTopMargin - kCellHeight) / kRowPitch) + 1, 0.0, rows);
    // One past the last row that starts above the bottom edge. The clamps also keep huge
    // coordinates within range for the integer conversions below.
    const double end = std::clamp(std::ceil((q.maxY() - kTopMargin) / kRowPitch), first, rows);
    const long long last = std::min(count, static_cast<long long>(end) * shape.columns);
    for (long long i = static_cast<long long>(first) * shape.columns; i < last; ++i) {
        // The row range looks only at heights; this drops cells beside the rectangle.
        if (cellFrame(i, shape).intersects(q)) {
            cells.push_back(i);
        }
    }
    return cells;
}

RectD fittedImageRect(double pixelWidth, double pixelHeight) {
    // Written as negations so that NaN is refused too.
    if (!(pixelWidth > 0) || !(pixelHeight > 0)) {
        return RectD::null();
    }
    const double side = kImageFrame.width();
    // The smaller factor makes both sides fit: 200 by 400 becomes half the frame's side wide and
    // its full side high. Small images are enlarged.
    const double f = std::min(side / pixelWidth, side / pixelHeight);
    const double w = pixelWidth * f;
    const double h = pixelHeight * f;
    return {side / 2 - w / 2, side / 2 - h / 2, w, h};
}

// The remainder keeps its sign, so -450 arrives as -90 and matches 270. Angles that are not
// multiples of 90 get the identity.
AffineTransform transformForRotation(int degrees) {
    // The rotation matrices (cos, sin, -sin, cos) of π/2, π and 3π/2, exact.
    switch (degrees % 360) {
        case 90:
        case -270:
            return {0, 1, -1, 0, 0, 0};
        case 180:
        case -180:
            return {-1, 0, 0, -1, 0, 0};
        case 270:
        case -90:
            return {0, -1, 1, 0, 0, 0};
        default:
            return AffineTransform::identity();
    }
}

RectD titleFrame(double textWidth, double cellWidth) {
    // A title wider than the cell overhangs equally on both sides: 140 in 112 starts at -14.
    return {cellWidth / 2 - textWidth / 2, kTitleTop, textWidth, kTitleHeight};
}

RectD titleSelectionFrame(const RectD& title) {
    return title.insetBy(-3, 0).offsetBy(0, 1);
}

}  // namespace qm::thumbnails
