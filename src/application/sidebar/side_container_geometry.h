// Where the side bar's control bar, its handle and buttons, and the content area lie in a side
// container of a given size (points, origin at the top left, y downwards).
#pragma once

#include "platform/geometry.h"

namespace qm::sidebar {

inline constexpr double kBarHeight = 23;
inline constexpr double kHandleWidth = 16;
inline constexpr double kButtonWidth = 33;

struct SideContainerGeometry {
    RectD handle;
    RectD bar;
    RectD indexButton;
    RectD thumbnailButton;
    RectD content;
};

// The handle at x 1 to 17 of the bottom bar, the bar's background from x 17 to the right edge,
// the outline button ending 25 points from the right edge and the thumbnail button left of it;
// the content area above the bar.
SideContainerGeometry sideContainerGeometry(double width, double height);

enum class SideContainerPart { None, Handle, IndexButton, ThumbnailButton };

// What a click at `point` meets, tested in the order handle, outline button, thumbnail button.
SideContainerPart hitTest(const SideContainerGeometry& geometry, PointD point);

}  // namespace qm::sidebar
