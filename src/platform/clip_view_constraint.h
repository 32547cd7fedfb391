// How the clip area of a magnifying scroll view may be placed over its document. The base
// keeps it within the document; a subclass may centre or clamp otherwise.
#pragma once

#include "platform/geometry.h"

namespace qm {

class ClipViewConstraint {
  public:
    virtual ~ClipViewConstraint() = default;

    // A proposed scroll origin → the origin to use. `clipBounds` is the clip area now.
    virtual PointD constrainScrollPoint(PointD proposed, const RectD& documentFrame,
                                        const RectD& clipBounds) const;
    // Proposed clip bounds → the bounds to use; the scroll view sends every move through it.
    virtual RectD constrainBoundsRect(const RectD& proposed, const RectD& documentFrame) const;
};

}  // namespace qm
