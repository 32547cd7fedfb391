/*
 * Supports scrolling to part of a page: boxRectInView carries a rectangle from page to view space,
 * and originRevealing works out where the visible rectangle has to go.
 */
#include "display/reveal_rect.h"

#include "display/page_space.h"

namespace qm {

RectD boxRectInView(const RectD& rectInBox, const pdf::pdf_page_info& page) {
    const RectD bounds = pdf::bounds_at_scale(page, 1.0);
    const LayerGeometry layer{bounds, page.center, pdf::rotation_transform(page)};
    const AffineTransform toView =
        AffineTransform::concat(boxToLayerTransform(bounds.height()), layerToViewTransform(layer));
    return toView.apply(rectInBox.standardized());
}

std::optional<PointD> originRevealing(const RectD& target, const RectD& visible) {
    const RectD t = target.standardized();
    if (t.isEmpty()) {
        return std::nullopt;
    }
    // For a target from 100 to 140 and a visible stretch from 0 to 100, the origin becomes (240 -
    // 100) / 2 = 70, which puts 120 in the middle. A target longer than the visible stretch is
    // centred too.
    const auto axis = [](double low, double high, double from, double length) {
        if (low >= from && high <= from + length) {
            return from;
        }
        return (low + high - length) * 0.5;
    };
    const PointD origin{axis(t.minX(), t.maxX(), visible.minX(), visible.width()),
                        axis(t.minY(), t.maxY(), visible.minY(), visible.height())};
    if (origin == visible.origin) {
        return std::nullopt;
    }
    return origin;
}

}  // namespace qm
