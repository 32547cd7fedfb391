// Smooth resampling of a bitmap.
#pragma once

#include "platform/bitmap.h"

namespace qm {

// The bitmap resampled to `width` × `height` in 8-bit fixed point, each channel on its own:
// an axis that shrinks averages the source pixels each target pixel covers, an axis that grows
// interpolates linearly between the two nearest source pixels. Null for a null source or a
// side under one pixel.
Bitmap scaledSmooth(const Bitmap& source, int width, int height);

}  // namespace qm
