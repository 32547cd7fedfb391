/*
 * Cuts a requested size down to whole pixels under the tightest of three caps.
 */
#include "platform/bitmap_size.h"

#include <algorithm>
#include <cmath>

namespace qm {

std::optional<BitmapSize> bitmapSizeFor(SizeD requested) {
    const double w = requested.width;
    const double h = requested.height;
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1) {
        return std::nullopt;
    }
    double scale = 1;
    scale = std::min(scale, kMaxBitmapSide / w);
    scale = std::min(scale, kMaxBitmapSide / h);
    // The factor acts on both sides, hence the root: 16384 × 16384 gets 0.5 and becomes 8192 ×
    // 8192.
    scale = std::min(scale, std::sqrt(static_cast<double>(kMaxBitmapPixels) / (w * h)));
    BitmapSize size;
    size.scale = scale;
    size.width = static_cast<int>(std::clamp(std::floor(w * scale), 0.0, double{kMaxBitmapSide}));
    size.height = static_cast<int>(std::clamp(std::floor(h * scale), 0.0, double{kMaxBitmapSide}));
    // Scaling can use up a thin side: 100000 × 2 shrinks by 0.16384, leaving height 0.
    if (size.width < 1 || size.height < 1) {
        return std::nullopt;
    }
    return size;
}

}  // namespace qm
