/*
 * Resamples a bitmap in integer arithmetic, with the work along each axis done once and reused.
 * scaledSmooth checks the sizes, makes the result and builds a Scaler, whose constructor tabulates
 * the first source pixel and the weights for each target column and row. Scaler::pixel looks these
 * up and takes one of four paths, by which axes grow and which shrink. A weight is a plain number
 * on a growing axis and two packed ones on a shrinking axis, so tables and path must agree on upX_
 * and upY_.
 */
#include "platform/bitmap_scaling.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace qm {

namespace {

// Channel values of one pixel, or weighted sums of them: blue, green, red, alpha.
using Channels = std::array<std::int64_t, 4>;

Channels channelsOf(Argb p) {
    return {blueOf(p), greenOf(p), redOf(p), alphaOf(p)};
}

// Channels runs from blue to alpha while argb takes red first, hence the order of the indices.
Argb packed(const Channels& c) {
    const auto clamp = [](std::int64_t v) {
        return static_cast<unsigned>(std::clamp<std::int64_t>(v, 0, 255));
    };
    return argb(clamp(c[2]), clamp(c[1]), clamp(c[0]), clamp(c[3]));
}

// For each target pixel along one axis, the first source pixel it reads.
std::vector<int> firstSources(int source, int target) {
    std::vector<int> first(static_cast<std::size_t>(target));
    const bool up = target >= source;
    // Positions are 16.16 fixed point. Growing maps the centre of a target pixel into the source,
    // less half a pixel: from 2 pixels to 4 it starts at -16384 and steps by 32768, so the first
    // sources are 0, 0, 0, 1. Shrinking starts at the edge of the span that the pixel covers.
    std::int64_t value = up ? std::int64_t{0x8000} * source / target - 0x8000 : 0;
    const std::int64_t step = (std::int64_t{source} << 16) / target;
    for (int& f : first) {
        f = static_cast<int>(std::max<std::int64_t>(0, value >> 16));
        value += step;
    }
    return first;
}

// Growing: the weight (0..255) of the next source pixel. Shrinking: the weight of the first
// source pixel in the low 16 bits and the weight of each further whole one above them, both
// out of 1 << 14.
std::vector<int> weights(int source, int target, bool up) {
    std::vector<int> weights(static_cast<std::size_t>(target));
    const std::int64_t step = (std::int64_t{source} << 16) / target;
    if (up) {
        std::int64_t value = std::int64_t{0x8000} * source / target - 0x8000;
        for (int& w : weights) {
            const std::int64_t position = value >> 16;
            // No blending before the first source pixel or from the last one on, where the
            // neighbour would lie outside. From 2 pixels to 4 the weights are 0, 64, 192, 0.
            w = position < 0 || position >= source - 1 ? 0 : static_cast<int>((value >> 8) & 0xFF);
            value += step;
        }
    } else {
        std::int64_t value = 0;
        // Rounded up, so it is at least 1 and the loops that subtract it come to an end. From 3
        // pixels to 2 it is 10923, and the two first weights are 10923 and 5461.
        const std::int64_t whole = ((std::int64_t{target} << 14) + source - 1) / source;
        for (int& w : weights) {
            const std::int64_t first = ((0x10000 - (value & 0xFFFF)) * whole) >> 16;
            // Neither part exceeds 1 << 14, so the packed value stays a positive int.
            w = static_cast<int>(first | (whole << 16));
            value += step;
        }
    }
    return weights;
}

class Scaler {
  public:
    Scaler(const Bitmap& source, int width, int height)
        : source_(source),
          upX_(width >= source.width()),
          upY_(height >= source.height()),
          xs_(firstSources(source.width(), width)),
          ys_(firstSources(source.height(), height)),
          xWeights_(weights(source.width(), width, upX_)),
          yWeights_(weights(source.height(), height, upY_)) {}

    Argb pixel(int x, int y) const {
        const int sx = xs_[static_cast<std::size_t>(x)];
        const int sy = ys_[static_cast<std::size_t>(y)];
        const int xw = xWeights_[static_cast<std::size_t>(x)];
        const int yw = yWeights_[static_cast<std::size_t>(y)];
        if (upX_ && upY_) {
            return grown(sx, sy, xw, yw);
        }
        if (upX_) {
            // Averaged down the column, then interpolated across.
            Channels c = averaged(sx, sy, 0, 1, yw);
            // The sums keep their 14 fraction bits through the blend, and shifted drops them at
            // the end. A weight above 0 means that column sx + 1 exists.
            if (xw > 0) {
                const Channels next = averaged(sx + 1, sy, 0, 1, yw);
                for (std::size_t i = 0; i < c.size(); ++i) {
                    c[i] = (c[i] * (256 - xw) + next[i] * xw) >> 8;
                }
            }
            return shifted(c, 14);
        }
        if (upY_) {
            Channels c = averaged(sx, sy, 1, 0, xw);
            if (yw > 0) {
                const Channels next = averaged(sx, sy + 1, 1, 0, xw);
                for (std::size_t i = 0; i < c.size(); ++i) {
                    c[i] = (c[i] * (256 - yw) + next[i] * yw) >> 8;
                }
            }
            return shifted(c, 14);
        }
        return shrunk(sx, sy, xw, yw);
    }

  private:
    Argb at(int x, int y) const {
        // A pixel asked for past the right or bottom edge reads the edge pixel instead.
        return source_.pixel(std::min(x, source_.width() - 1), std::min(y, source_.height() - 1));
    }

    static Argb shifted(const Channels& c, int bits) {
        Channels out{};
        for (std::size_t i = 0; i < c.size(); ++i) {
            out[i] = c[i] >> bits;
        }
        return packed(out);
    }

    // Both axes grow: bilinear, first down the columns, then across.
    Argb grown(int sx, int sy, int xw, int yw) const {
        const Channels tl = channelsOf(at(sx, sy));
        // Copies the pixel exactly; when the size does not change, every pixel ends here.
        if (yw == 0 && xw == 0) {
            return at(sx, sy);
        }
        if (yw == 0) {
            return mix(tl, channelsOf(at(sx + 1, sy)), xw);
        }
        if (xw == 0) {
            return mix(tl, channelsOf(at(sx, sy + 1)), yw);
        }
        const Channels tr = channelsOf(at(sx + 1, sy));
        const Channels bl = channelsOf(at(sx, sy + 1));
        const Channels br = channelsOf(at(sx + 1, sy + 1));
        Channels out{};
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t left = tl[i] * (256 - yw) + bl[i] * yw;
            const std::int64_t right = tr[i] * (256 - yw) + br[i] * yw;
            out[i] = ((left >> 8) * (256 - xw) + (right >> 8) * xw) >> 8;
        }
        return packed(out);
    }

    static Argb mix(const Channels& a, const Channels& b, int w) {
        Channels out{};
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = (a[i] * (256 - w) + b[i] * w) >> 8;
        }
        return packed(out);
    }

    // Sum of the source pixels from (x, y) on in steps of (dx, dy) that one target pixel
    // covers, weighted out of 1 << 14.
    Channels averaged(int x, int y, int dx, int dy, int packedWeights) const {
        const std::int64_t first = packedWeights & 0xFFFF;
        const std::int64_t whole = packedWeights >> 16;
        Channels sum{};
        const auto add = [&](std::int64_t weight) {
            const Channels c = channelsOf(at(x, y));
            for (std::size_t i = 0; i < sum.size(); ++i) {
                sum[i] += c[i] * weight;
            }
        };
        add(first);
        // The rest is what the first pixel leaves of 1 << 14, so the weights add up exactly
        // despite the rounding. From 3 pixels to 2, target pixel 0 takes 10923 and 5461, target
        // pixel 1 takes 5461 and 10923.
        std::int64_t rest = (std::int64_t{1} << 14) - first;
        for (; rest > whole; rest -= whole) {
            x += dx;
            y += dy;
            add(whole);
        }
        x += dx;
        y += dy;
        add(rest);
        return sum;
    }

    // Both axes shrink: rows are averaged across, then the row sums down.
    Argb shrunk(int sx, int sy, int xw, int yw) const {
        const std::int64_t first = yw & 0xFFFF;
        const std::int64_t whole = yw >> 16;
        Channels sum{};
        const auto add = [&](int y, std::int64_t weight) {
            const Channels row = averaged(sx, y, 1, 0, xw);
            for (std::size_t i = 0; i < sum.size(); ++i) {
                // Dropping 4 of the row sum's 14 fraction bits leaves 10; the weight adds 14,
                // which makes the 24 that shifted removes.
                sum[i] += (row[i] >> 4) * weight;
            }
        };
        int y = sy;
        add(y, first);
        std::int64_t rest = (std::int64_t{1} << 14) - first;
        for (; rest > whole; rest -= whole) {
            add(++y, whole);
        }
        add(++y, rest);
        return shifted(sum, 24);
    }

    // Held by reference, so the source must outlive the Scaler.
    const Bitmap& source_;
    // Both flags must stay declared before the weight tables, whose initialisers read them.
    bool upX_;
    bool upY_;
    std::vector<int> xs_;
    std::vector<int> ys_;
    std::vector<int> xWeights_;
    std::vector<int> yWeights_;
};

}  // namespace

Bitmap scaledSmooth(const Bitmap& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0) {
        return {};
    }
    Bitmap result(width, height, source.format());
    if (result.isNull()) {
        return {};
    }
    const Scaler scaler(source, width, height);
    for (int y = 0; y < height; ++y) {
        const std::span<Argb> row = result.row(y);
        for (int x = 0; x < width; ++x) {
            Argb p = scaler.pixel(x, y);
            if (!source.hasAlpha()) {
                // Keeps the rule of Format::Opaque whatever the top byte of the source pixels
                // holds.
                p |= 0xFF000000u;
            }
            row[static_cast<std::size_t>(x)] = p;
        }
    }
    return result;
}

}  // namespace qm
