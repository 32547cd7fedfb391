/*
 * Allocates the pixels of an image and hands them out row by row.
 */
#include "platform/bitmap.h"

#include <new>
#include <utility>

namespace qm {

Bitmap::Bitmap(int width, int height, Format format) {
    if (width <= 0 || height <= 0) {
        return;
    }
    // Widened before multiplying, so that two large sides cannot overflow int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    try {
        pixels_.assign(count, format == Format::Opaque ? rgb(0, 0, 0) : argb(0, 0, 0, 0));
    } catch (const std::bad_alloc&) {
        return;
    }
    // Set only once the pixels exist, so a failed allocation leaves both sides 0.
    width_ = width;
    height_ = height;
    format_ = format;
}

std::span<Argb> Bitmap::row(int y) {
    return {pixels_.data() + index(0, y), static_cast<std::size_t>(width_)};
}

std::span<const Argb> Bitmap::row(int y) const {
    return {pixels_.data() + index(0, y), static_cast<std::size_t>(width_)};
}

Bitmap Bitmap::withAlpha() const& {
    // The copy is a temporary, so this picks the && overload and does not call itself.
    return Bitmap(*this).withAlpha();
}

Bitmap Bitmap::withAlpha() && {
    if (!isNull()) {
        format_ = Format::Alpha;
    }
    return std::move(*this);
}

}  // namespace qm
