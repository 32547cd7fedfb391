// A decoded image in memory: 32-bit 0xAARRGGBB pixels, row after row, not premultiplied.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qm {

using Argb = std::uint32_t;

constexpr Argb argb(unsigned r, unsigned g, unsigned b, unsigned a) {
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
constexpr Argb rgb(unsigned r, unsigned g, unsigned b) {
    return argb(r, g, b, 0xFF);
}
constexpr unsigned alphaOf(Argb p) {
    return p >> 24;
}
constexpr unsigned redOf(Argb p) {
    return (p >> 16) & 0xFFu;
}
constexpr unsigned greenOf(Argb p) {
    return (p >> 8) & 0xFFu;
}
constexpr unsigned blueOf(Argb p) {
    return p & 0xFFu;
}
// Weighted 11:16:5 over 32, as a display's gray of a colour.
constexpr unsigned grayOf(Argb p) {
    return (redOf(p) * 11 + greenOf(p) * 16 + blueOf(p) * 5) / 32;
}

class Bitmap {
  public:
    enum class Format {
        Opaque,  // alpha is always 0xFF
        Alpha,   // alpha is the pixel's opacity, the colour is not premultiplied
    };

    // The null bitmap.
    Bitmap() = default;
    // Opaque black (transparent black with Format::Alpha); null for a side under one pixel or
    // when the memory cannot be had.
    Bitmap(int width, int height, Format format);

    bool isNull() const { return pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    bool hasAlpha() const { return format_ == Format::Alpha; }

    // `x` and `y` must lie inside the bitmap.
    Argb pixel(int x, int y) const { return pixels_[index(x, y)]; }
    bool valid(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::span<Argb> row(int y);
    std::span<const Argb> row(int y) const;
    const std::vector<Argb>& pixels() const { return pixels_; }

    // The same pixels with an alpha channel, all opaque when this bitmap has none.
    Bitmap withAlpha() const&;
    Bitmap withAlpha() &&;

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Opaque;
    std::vector<Argb> pixels_;
};

}  // namespace qm
