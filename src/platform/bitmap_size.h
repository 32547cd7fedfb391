// The pixel size of a bitmap asked for with a size in (fractional) pixels.
#pragma once

#include <optional>

#include "platform/geometry.h"

namespace qm {

constexpr int kMaxBitmapSide = 16384;
constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

struct BitmapSize {
    int width = 0;
    int height = 0;
    // Applied uniformly to both axes to keep within the caps; 1 when no cap was needed.
    double scale = 1;
};

// Each side is the requested one without its fraction. No bitmap for non-finite sizes or sides
// under one pixel. Above the caps (each side, total pixels) both sides shrink by one factor.
std::optional<BitmapSize> bitmapSizeFor(SizeD requested);

}  // namespace qm
