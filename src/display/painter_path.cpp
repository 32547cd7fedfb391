#include "display/painter_path.h"

#include <QPolygonF>

namespace qm {

QPainterPath toPainterPath(const Path& path) {
    QPainterPath result;
    for (const Path::Polygon& polygon : path.polygons()) {
        if (polygon.empty()) {
            continue;
        }
        QPolygonF points;
        points.reserve(static_cast<qsizetype>(polygon.size()));
        for (const PointD& p : polygon) {
            points.append({p.x, p.y});
        }
        // Kept point for point, repeated corners too, as a rectangle added in Qt would be.
        result.addPolygon(points);
        result.closeSubpath();
    }
    return result;
}

}  // namespace qm
