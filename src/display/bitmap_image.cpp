/*
 * Copies a bitmap's pixels into a newly allocated QImage one row at a time, so the two strides
 * need not match; a failed allocation gives a null image.
 */
#include "display/bitmap_image.h"

#include <algorithm>

namespace qm {

QImage toQImage(const Bitmap& bitmap) {
    if (bitmap.isNull()) {
        return {};
    }
    QImage image(bitmap.width(), bitmap.height(),
                 bitmap.hasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::span<const Argb> row = bitmap.row(y);
        std::copy(row.begin(), row.end(), reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    return image;
}

}  // namespace qm
