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
    polygons_.push_back({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

RectD Path::boundingRect() const {
    bool first = true;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    for (const Polygon& polygon : polygons_) {
        for (const PointD& p : polygon) {
            if (first) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                first = false;
                continue;
            }
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace qm
