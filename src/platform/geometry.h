// Plain geometry values: points, sizes, rectangles and affine transforms in doubles.
// Rectangles follow the usual 2D-graphics rules: an edge is given by origin and size, a
// negative size is standardised before use, an empty rectangle intersects nothing, and the
// null rectangle (the result of an empty intersection) is neutral in a union.
#pragma once

#include <limits>
#include <optional>
#include <span>

namespace qm {

struct PointD {
    double x = 0;
    double y = 0;
    friend bool operator==(const PointD&, const PointD&) = default;
};

struct SizeD {
    double width = 0;
    double height = 0;
    friend bool operator==(const SizeD&, const SizeD&) = default;
};

struct RectD {
    PointD origin;
    SizeD size;

    constexpr RectD() = default;
    constexpr RectD(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    RectD(PointD o, SizeD s) : origin(o), size(s) {}

    // The null rectangle: no position at all.
    static RectD null();

    bool isNull() const;
    // Null, or zero width or height.
    bool isEmpty() const;
    RectD standardized() const;

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    double width() const;
    double height() const;

    // Half-open containment: the minimum edges belong to the rectangle, the maximum edges don't.
    bool contains(PointD p) const;
    bool contains(const RectD& r) const;
    bool intersects(const RectD& r) const;
    RectD intersection(const RectD& r) const;
    RectD united(const RectD& r) const;
    RectD offsetBy(double dx, double dy) const;
    RectD insetBy(double dx, double dy) const;
    // Smallest rectangle with integral edges containing this one.
    RectD integral() const;

    friend bool operator==(const RectD&, const RectD&) = default;
};

// The smallest rectangle holding every point; the zero rectangle for none.
RectD boundingRect(std::span<const PointD> points);

// x' = a·x + c·y + tx,  y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double tx, double ty) {
        return {1, 0, 0, 1, tx, ty};
    }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    // `first` is applied before `second`. Inline, with apply, for the text analysis's per-glyph
    // use.
    static constexpr AffineTransform concat(const AffineTransform& first,
                                            const AffineTransform& second) {
        return {first.a * second.a + first.b * second.c,
                first.a * second.b + first.b * second.d,
                first.c * second.a + first.d * second.c,
                first.c * second.b + first.d * second.d,
                first.tx * second.a + first.ty * second.c + second.tx,
                first.tx * second.b + first.ty * second.d + second.ty};
    }

    // The transform that translates, scales or rotates the space before this one is applied,
    // as a drawing context's current transform is changed by translate/scale/rotate calls.
    AffineTransform translatedBy(double dx, double dy) const;
    AffineTransform scaledBy(double sx, double sy) const;
    AffineTransform rotatedBy(double radians) const;

    bool isIdentity() const { return *this == identity(); }
    // No inverse when the determinant is zero or not finite.
    std::optional<AffineTransform> inverted() const;

    constexpr PointD apply(PointD p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // Bounding box of the transformed corners; the null rectangle stays null.
    RectD apply(const RectD& r) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace qm
