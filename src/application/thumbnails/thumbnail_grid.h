// The thumbnail strip's grid: columns, gaps, cell frames and the cells that meet a rectangle, in
// the strip's coordinates (points, origin at the top left, y downwards).
#pragma once

#include <vector>

#include "platform/geometry.h"

namespace qm::thumbnails {

inline constexpr double kCellWidth = 112;
inline constexpr double kCellHeight = 135;
inline constexpr double kRowPitch = kCellHeight + 12;
inline constexpr double kTopMargin = 2;
inline constexpr double kSideMargin = 16;
// Thumbnails are drawn to fit a square of this many points.
inline constexpr double kThumbnailFrameSize = 100;

// Inside a cell.
inline constexpr RectD kImageFrame{6, 6, 100, 100};
inline constexpr RectD kImageSelectionFrame{1, 1, 110, 110};
inline constexpr double kImageSelectionRadius = 8;
inline constexpr double kTitleTop = 115;
inline constexpr double kTitleHeight = 20;
inline constexpr double kTitleSelectionRadius = 5;

struct GridShape {
    long long columns = 1;
    double gap = 0;
};

// The cells per row and the gap between columns for a strip `width` points wide.
GridShape gridShapeForWidth(double width);

RectD cellFrame(long long index, const GridShape& shape);

// The strip's height for `count` cells: 2 points above the first row and below the last; 0 for
// no cells.
double contentHeight(long long count, const GridShape& shape);

// The cells of a strip of `count` cells whose frames intersect `rect`, in index order. The rows
// are found by arithmetic: from the first whose bottom lies below the rectangle's top to the
// last whose top lies above its bottom.
std::vector<long long> cellsInRect(const RectD& rect, long long count, const GridShape& shape);

// The rectangle a `pixelWidth` × `pixelHeight` image takes when fitted whole and centred into
// the 100 × 100 image area (layer coordinates); the null rectangle for an empty image.
RectD fittedImageRect(double pixelWidth, double pixelHeight);

// The turn that shows a page of rotation `degrees` upright: quarter turns clockwise on screen
// for 90 (or -270), 180 (or -180) and 270 (or -90); the identity for anything else.
AffineTransform transformForRotation(int degrees);

// The page number's frame for a fitted text of `textWidth`, centred in a cell of `cellWidth`,
// and its highlight: 3 points wider on each side and 1 point lower.
RectD titleFrame(double textWidth, double cellWidth = kCellWidth);
RectD titleSelectionFrame(const RectD& title);

}  // namespace qm::thumbnails
