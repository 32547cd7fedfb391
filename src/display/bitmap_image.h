// A decoded bitmap as a Qt image.
#pragma once

#include <QImage>

#include "platform/bitmap.h"

namespace qm {

// RGB32 for an opaque bitmap, ARGB32 for one with alpha; null for a null bitmap.
QImage toQImage(const Bitmap& bitmap);

}  // namespace qm
