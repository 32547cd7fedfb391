/*
 * Decides where the clip area may sit over the document, centring the document on an axis where it
 * is the smaller one. The mode is read afresh through a callback at each constraint. Fit-to-window
 * leaves scroll points to the base class in both layouts, but bounds rectangles only in the
 * continuous one.
 */
#include "display/centering_clip_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qm {

namespace {
constexpr int kContinuousLayout = 1;

double centeredOrClamped(double proposed, double difference) {
    // A negative difference means the document is smaller: 300 in an area of 500 gives -200 and an
    // origin of -100, which leaves 100 on either side.
    if (difference < 0) {
        return difference * 0.5;
    }
    return std::max(std::min(proposed, difference), 0.0);
}
}  // namespace

PointD centerScrollPoint(PointD constrained, const RectD& documentFrame, const RectD& clipBounds) {
    PointD q = constrained;
    const double dw = documentFrame.width();
    const double dh = documentFrame.height();
    if (clipBounds.width() > dw) {
        q.x = std::round((dw - clipBounds.width()) * 0.5) + documentFrame.minX();
    }
    if (clipBounds.height() > dh) {
        q.y = std::round((dh - clipBounds.height()) * 0.5) + documentFrame.minY();
    }
    return q;
}

RectD centerBoundsRect(const RectD& proposed, SizeD documentSize) {
    const double x = centeredOrClamped(proposed.origin.x, documentSize.width - proposed.size.width);
    const double y =
        centeredOrClamped(proposed.origin.y, documentSize.height - proposed.size.height);
    // Rounding down takes a centred -100.25 to -101, where centerScrollPoint() would round it to
    // -100.
    return {std::floor(x), std::floor(y), proposed.size.width, proposed.size.height};
}

CenteringClipView::CenteringClipView(std::function<CenteringDocumentMode()> documentMode)
    : documentMode_(std::move(documentMode)) {}

CenteringDocumentMode CenteringClipView::mode() const {
    return documentMode_ ? documentMode_() : CenteringDocumentMode{};
}

PointD CenteringClipView::constrainScrollPoint(PointD proposed, const RectD& documentFrame,
                                               const RectD& clipBounds) const {
    // The base constraint runs first; centring then replaces only the axes on which the clip area
    // is larger.
    const PointD base =
        ClipViewConstraint::constrainScrollPoint(proposed, documentFrame, clipBounds);
    if (mode().fitToWindow) {
        return base;
    }
    return centerScrollPoint(base, documentFrame, clipBounds);
}

RectD CenteringClipView::constrainBoundsRect(const RectD& proposed,
                                             const RectD& documentFrame) const {
    const CenteringDocumentMode m = mode();
    if (m.fitToWindow && m.layoutMode == kContinuousLayout) {
        return ClipViewConstraint::constrainBoundsRect(proposed, documentFrame);
    }
    // Against the document's bounds, whose origin is 0.
    return centerBoundsRect(proposed, SizeD{documentFrame.width(), documentFrame.height()});
}

}  // namespace qm
