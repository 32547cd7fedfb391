/*
 * Both methods leave the placing to baseConstrainBoundsRect.
 */
#include "platform/clip_view_constraint.h"

#include "platform/scroll_view_geometry.h"

namespace qm {

PointD ClipViewConstraint::constrainScrollPoint(PointD proposed, const RectD& documentFrame,
                                                const RectD& clipBounds) const {
    // Does not go through the virtual constrainBoundsRect, so a subclass overriding that one must
    // override this too if scroll points are to follow.
    return baseConstrainBoundsRect(RectD{proposed, clipBounds.size}, documentFrame).origin;
}

RectD ClipViewConstraint::constrainBoundsRect(const RectD& proposed,
                                              const RectD& documentFrame) const {
    return baseConstrainBoundsRect(proposed, documentFrame);
}

}  // namespace qm
