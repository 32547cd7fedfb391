// An outline made of closed polygons, as a selection area is drawn. Headless: widgets convert it
// where they paint.
#pragma once

#include <vector>

#include "platform/geometry.h"

namespace qm {

class Path {
  public:
    // Corners in drawing order; the polygon closes back to the first one.
    using Polygon = std::vector<PointD>;

    // Adds `rect` as a closed polygon starting at its origin. A rectangle of zero width and
    // height, or with a coordinate that is not finite, adds nothing.
    void addRect(const RectD& rect);

    // No polygon at all.
    bool isEmpty() const { return polygons_.empty(); }
    // The smallest rectangle holding every corner; the zero rectangle for an empty path.
    RectD boundingRect() const;
    const std::vector<Polygon>& polygons() const { return polygons_; }

    friend bool operator==(const Path&, const Path&) = default;

  private:
    std::vector<Polygon> polygons_;
};

}  // namespace qm
