/*
 * Stores rectangles as four-corner polygons and computes the bounds over the corners of all of
 * them.
 */
#include "platform/path.h"

#include <algorithm>
#include <cmath>

namespace qm {

void Path::addRect(const RectD& rect) {
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    const double w = rect.size.width;
    const double h = rect.size.height;
    if ((w == 0 && h == 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) ||
        !std::isfinite(h)) {
        return;
    }
    // A rectangle with just one zero side is still added. Origin (1, 2) and size 3 by 4 give (1,
    // 2), (4, 2), (4, 6), (1, 6).
    polygons_.push_back({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

RectD Path::boundingRect() const {
    std::vector<PointD> points;
    for (const Polygon& polygon : polygons_) {
        points.insert(points.end(), polygon.begin(), polygon.end());
    }
    return qm::boundingRect(points);
}

}  // namespace qm
