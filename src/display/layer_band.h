// Finding the page layers of a continuous layout that meet a band of the view, without walking
// every layer: the layers are in page order and their centres never move up as the index
// grows (pages of one row share their centre line), so two binary searches on the centres,
// widened by the tallest layer's half height, bound every layer that can meet the band.
#pragma once

#include <memory>
#include <vector>

#include "display/page_layer.h"
#include "display/visible_page_range.h"

namespace qm {

// The indices of the layers whose centre lies within `reach` of the band from `top` to
// `bottom` (view space, y down): every layer whose area meets the band is among them.
PageRange layersNearBand(const std::vector<std::shared_ptr<PageLayer>>& layers, double reach,
                         double top, double bottom);

}  // namespace qm
