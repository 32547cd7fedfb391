/*
 * Link hits are tested in layer space: the view point is carried back through each page layer's
 * inverse transform, so link rectangles stay axis-aligned even on a turned page. linkAt walks the
 * pages from last painted to first, and the first layer holding the point settles the answer, link
 * or no link.
 */
#include "display/link_hit_test.h"

namespace qm {

RectD linkRectInLayer(const RectD& link, const RectD& box) {
    const RectD b = box.standardized();
    // The link's upper edge becomes its y: with a box 800 high at the origin, y 700 and height 20
    // give 80.
    return {link.origin.x - b.minX(), b.maxY() - (link.origin.y + link.size.height),
            link.size.width, link.size.height};
}

RectD linkRectInView(const RectD& link, const RectD& box, const LayerGeometry& layer) {
    return layerToViewTransform(layer).apply(linkRectInLayer(link, box));
}

std::optional<LinkAnnotation> linkAt(PointD viewPoint, const std::vector<PageLinks>& pages) {
    for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
        const std::optional<AffineTransform> toLayer = layerToViewTransform(page->layer).inverted();
        if (!toLayer) {
            continue;
        }
        const PointD q = toLayer->apply(viewPoint);
        if (!page->layer.bounds.standardized().contains(q)) {
            continue;
        }
        // This layer is hit; layers below it are covered.
        if (!page->links) {
            return std::nullopt;
        }
        for (auto link = page->links->rbegin(); link != page->links->rend(); ++link) {
            if (linkRectInLayer(link->rect, page->box).standardized().contains(q)) {
                return *link;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace qm
