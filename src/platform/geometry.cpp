/*
 * Rectangle and affine transform arithmetic in doubles. A rectangle may carry negative sizes, so
 * the methods that need edges go through standardized(), directly or by way of minX() and its
 * siblings. The null rectangle, marked by an infinite origin, stands for "no area at all"; most
 * methods test for it first, because arithmetic on infinities would give NaN.
 */
#include "platform/geometry.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

RectD RectD::null() {
    return {kInf, kInf, 0, 0};
}

bool RectD::isNull() const {
    return std::isinf(origin.x) || std::isinf(origin.y);
}

// A rectangle of zero width or height is empty without being null, and a negative side alone makes
// it neither.
bool RectD::isEmpty() const {
    return isNull() || size.width == 0 || size.height == 0;
}

RectD RectD::standardized() const {
    if (isNull()) {
        return *this;
    }
    RectD r = *this;
    // The origin moves to the other edge and the area stays the same: x 10 with width -4 becomes x
    // 6 with width 4.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double RectD::minX() const {
    return standardized().origin.x;
}
double RectD::minY() const {
    return standardized().origin.y;
}
double RectD::maxX() const {
    const RectD r = standardized();
    return r.origin.x + r.size.width;
}
double RectD::maxY() const {
    const RectD r = standardized();
    return r.origin.y + r.size.height;
}
double RectD::width() const {
    return std::abs(size.width);
}
double RectD::height() const {
    return std::abs(size.height);
}

bool RectD::contains(PointD p) const {
    if (isEmpty()) {
        return false;
    }
    // The lower edges belong to the rectangle and the upper ones do not, so a point on the edge
    // shared by two neighbours lies in just one of them.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool RectD::contains(const RectD& r) const {
    if (isNull() || r.isNull()) {
        return false;
    }
    // Edges may coincide here, unlike for a point, so a rectangle contains itself.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool RectD::intersects(const RectD& r) const {
    return !intersection(r).isNull();
}

RectD RectD::intersection(const RectD& r) const {
    if (isEmpty() || r.isEmpty()) {
        return null();
    }
    const double x0 = std::max(minX(), r.minX());
    const double y0 = std::max(minY(), r.minY());
    const double x1 = std::min(maxX(), r.maxX());
    const double y1 = std::min(maxY(), r.maxY());
    // Rectangles that merely touch have no intersection. The negated comparison also sends a NaN
    // edge to null.
    if (!(x1 > x0) || !(y1 > y0)) {
        return null();
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

RectD RectD::united(const RectD& r) const {
    // Null adds nothing to a union, but an empty rectangle that is not null still stretches it to
    // its origin.
    if (isNull()) {
        return r.standardized();
    }
    if (r.isNull()) {
        return standardized();
    }
    const double x0 = std::min(minX(), r.minX());
    const double y0 = std::min(minY(), r.minY());
    const double x1 = std::max(maxX(), r.maxX());
    const double y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

RectD RectD::offsetBy(double dx, double dy) const {
    if (isNull()) {
        return *this;
    }
    RectD r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

RectD RectD::insetBy(double dx, double dy) const {
    if (isNull()) {
        return *this;
    }
    RectD r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    // Twice the inset, as both sides move in; a negative inset grows the rectangle. Width 10 inset
    // by 5 leaves width 0, which is kept, while 6 gives -2 and so null.
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0) {
        return null();
    }
    return r;
}

RectD RectD::integral() const {
    if (isNull()) {
        return *this;
    }
    // Rounds the edges outwards, not the size: x 0.5 with width 1 spans 0 to 2, so the width
    // becomes 2.
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    const double x1 = std::ceil(maxX());
    const double y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::rotation(double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::translatedBy(double dx, double dy) const {
    // The new step is the first argument of concat here and in the two methods below; swapping the
    // arguments would change the result, as matrix products do not commute.
    return concat(translation(dx, dy), *this);
}

AffineTransform AffineTransform::scaledBy(double sx, double sy) const {
    return concat(scale(sx, sy), *this);
}

AffineTransform AffineTransform::rotatedBy(double radians) const {
    return concat(rotation(radians), *this);
}

std::optional<AffineTransform> AffineTransform::inverted() const {
    const double det = a * d - b * c;
    // A zero determinant flattens the plane, so there is no way back. Otherwise scale 2 with shift
    // 10 has determinant 4 and inverts to scale 0.5 with shift -5.
    if (det == 0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    return AffineTransform{
        d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

RectD AffineTransform::apply(const RectD& r) const {
    if (r.isNull()) {
        return r;
    }
    // All four corners are needed, since a rotation can make any of them the outermost. The result
    // is their upright box: a unit square turned by 45 degrees gives sides of about 1.414.
    const PointD corners[] = {apply(PointD{r.minX(), r.minY()}), apply(PointD{r.maxX(), r.minY()}),
                              apply(PointD{r.minX(), r.maxY()}), apply(PointD{r.maxX(), r.maxY()})};
    return boundingRect(corners);
}

RectD boundingRect(std::span<const PointD> points) {
    if (points.empty()) {
        return {};
    }
    // Starts from the first point, so a single point gives a rectangle of zero size at its place.
    double x0 = points.front().x;
    double x1 = x0;
    double y0 = points.front().y;
    double y1 = y0;
    for (const PointD& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace qm
