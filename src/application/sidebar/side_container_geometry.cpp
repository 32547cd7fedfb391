/*
 * Computes the parts from the size alone and finds the one under a point.
 */
#include "application/sidebar/side_container_geometry.h"

#include <algorithm>

namespace qm::sidebar {

SideContainerGeometry sideContainerGeometry(double width, double height) {
    const double w = std::max(0.0, width);
    const double h = std::max(0.0, height);
    // Below a height of 23 this is negative: the bar stays at the bottom edge and the content gets
    // height 0.
    const double barTop = h - kBarHeight;
    // At width 200 the outline button spans 142 to 175 and the thumbnail button 109 to 142.
    const double indexRight = w - 25;
    return {
        .handle = {1, barTop, kHandleWidth, kBarHeight},
        .bar = {1 + kHandleWidth, barTop, std::max(0.0, w - 1 - kHandleWidth), kBarHeight},
        .indexButton = {indexRight - kButtonWidth, barTop, kButtonWidth, kBarHeight},
        .thumbnailButton = {indexRight - 2 * kButtonWidth, barTop, kButtonWidth, kBarHeight},
        .content = {0, 0, w, std::max(0.0, barTop)},
    };
}

SideContainerPart hitTest(const SideContainerGeometry& geometry, PointD point) {
    // Below width 108 a button overlaps the handle, which wins.
    if (geometry.handle.contains(point)) {
        return SideContainerPart::Handle;
    }
    if (geometry.indexButton.contains(point)) {
        return SideContainerPart::IndexButton;
    }
    if (geometry.thumbnailButton.contains(point)) {
        return SideContainerPart::ThumbnailButton;
    }
    return SideContainerPart::None;
}

}  // namespace qm::sidebar
