// Zoom of the page view as pure values: the magnification limits, fit-to-window, the scroller
// policy and the pan of a drag.
#pragma once

#include <optional>

#include "platform/geometry.h"

namespace qm {

inline constexpr double kMinimumMagnification = 0.05;
inline constexpr double kMaximumMagnification = 6.0;

// The magnification kept within the limits; none for a value that is not finite and positive.
std::optional<double> keptMagnification(double magnification);

// Page by page: the whole page or spread fits (the smaller ratio of the two sides).
// Continuous: the column's width fills the clip area, whatever the heights.
// None when the view or the clip area has no area (no pages, no clip view), so the caller keeps
// its magnification; otherwise within the limits.
std::optional<double> fitMagnification(bool continuous, SizeD viewFrame, SizeD clipFrame);

// Continuous: the magnification at which the column's width fills `area`, the clip area with no
// scroller shown. When the column is then taller than the area, the vertical scroller that
// appears takes `verticalScrollerWidth` from the width, so the column fits beside it instead.
// None as fitMagnification gives none; otherwise within the limits.
std::optional<double> continuousFitMagnification(SizeD viewFrame, SizeD area,
                                                 double verticalScrollerWidth);

struct ScrollerPolicy {
    bool horizontal = true;
    bool vertical = true;
    friend bool operator==(const ScrollerPolicy&, const ScrollerPolicy&) = default;
};

// Fit to window: no horizontal scroller, a vertical one only in continuous mode; else both.
ScrollerPolicy scrollersFor(bool fitToWindow, bool continuous);

struct DragPan {
    // The clip area's origin when the drag started, in view points.
    PointD clipBase;
    // How far the pointer moved since then, in widget pixels (y down).
    PointD pointerDelta;
    double magnification = 1;
    bool hasHorizontalScroller = true;
    bool hasVerticalScroller = true;
    SizeD viewFrame;
    RectD visible;
    RectD clipBounds;
};

// The clip origin that keeps the document under the pointer, limited to the document on each
// axis that can scroll; an axis without a scroller or without hidden parts stays put.
PointD dragOrigin(const DragPan& pan);

}  // namespace qm
