/*
 * Finds the run of layers that may touch a vertical band with two binary searches, which requires
 * positions in ascending y.
 */
#include "display/layer_band.h"

#include <algorithm>

namespace qm {

PageRange layersNearBand(const std::vector<std::shared_ptr<PageLayer>>& layers, double reach,
                         double top, double bottom) {
    // Negated so that a NaN edge also gives an empty range.
    if (!(top <= bottom)) {
        return {};
    }
    // With reach 400, the band 1000 to 1500 keeps positions from 600 to 1900.
    const auto first = std::partition_point(layers.begin(), layers.end(), [&](const auto& layer) {
        return layer->position.y < top - reach;
    });
    const auto end = std::partition_point(first, layers.end(), [&](const auto& layer) {
        return layer->position.y <= bottom + reach;
    });
    return {static_cast<std::size_t>(first - layers.begin()),
            static_cast<std::size_t>(end - first)};
}

}  // namespace qm
