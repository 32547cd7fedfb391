// Links on the shown pages: where a link's rectangle lies on its page layer and in the view,
// and which link a point in the view hits.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "display/link_annotation.h"
#include "display/page_space.h"
#include "platform/geometry.h"

namespace qm {

// A link rectangle in PDF space (y up) on a page with `box`, in the page layer's space (origin
// at the box's top-left corner, y down). A negative size is kept.
RectD linkRectInLayer(const RectD& link, const RectD& box);

// The same rectangle in view space, through the layer's position and quarter turn.
RectD linkRectInView(const RectD& link, const RectD& box, const LayerGeometry& layer);

// One shown page: its layer, its box and its links (null when it has none yet).
struct PageLinks {
    LayerGeometry layer;
    RectD box;
    std::shared_ptr<const std::vector<LinkAnnotation>> links;
};

// The link under `viewPoint`: the topmost page layer containing the point is the one hit, and
// of its links the topmost (the last) containing the point wins. `pages` are in paint order.
std::optional<LinkAnnotation> linkAt(PointD viewPoint, const std::vector<PageLinks>& pages);

}  // namespace qm
