// The clip constraint of the page scroll view: a document smaller than the visible area is
// centred on that axis; on the other axes scrolling stays within the document.
#pragma once

#include <functional>

#include "platform/clip_view_constraint.h"
#include "platform/geometry.h"

namespace qm {

// What the constraint asks of the page view.
struct CenteringDocumentMode {
    bool fitToWindow = false;
    // 0 page by page, 1 continuous.
    int layoutMode = 0;
};

// Centres `constrained` on each axis where the clip area is larger than the document frame:
// half the difference rounded to the nearest whole unit (halves away from zero), plus the
// frame's origin.
PointD centerScrollPoint(PointD constrained, const RectD& documentFrame, const RectD& clipBounds);

// Per axis: half the difference when the document is smaller than `proposed` (centred, a
// negative origin), else the proposed origin kept within 0 … document − visible; the origin
// rounded down, the size unchanged.
RectD centerBoundsRect(const RectD& proposed, SizeD documentSize);

class CenteringClipView : public ClipViewConstraint {
  public:
    // `documentMode` is asked at every constraint; empty means paged and not fitting.
    explicit CenteringClipView(std::function<CenteringDocumentMode()> documentMode);

    PointD constrainScrollPoint(PointD proposed, const RectD& documentFrame,
                                const RectD& clipBounds) const override;
    RectD constrainBoundsRect(const RectD& proposed, const RectD& documentFrame) const override;

  private:
    CenteringDocumentMode mode() const;

    std::function<CenteringDocumentMode()> documentMode_;
};

}  // namespace qm
