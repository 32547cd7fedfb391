#include "application/window/split_view_rules.h"

#include <algorithm>

namespace qm::split {

namespace {

// Clamps a divider position: the side bar keeps its minimum first, then the page pane keeps
// its minimum where there is room for it; never outside the split view.
double clampPosition(double position, double splitWidth, double dividerThickness) {
    const double end = std::max(0.0, splitWidth - dividerThickness);
    const double largest = std::max(0.0, constrainMaxCoordinate(end));
    const double smallest = std::min(kMinimumPagePaneWidth, largest);
    return std::clamp(position, smallest, largest);
}

}  // namespace

double constrainMaxCoordinate(double proposedMaximum) {
    return proposedMaximum - kMinimumSideBarWidth;
}

double sideBarWidthToRemember(double splitWidth, double pagePaneWidth) {
    return splitWidth - pagePaneWidth;
}

double dividerPositionForShowing(double splitWidth, double rememberedWidth,
                                 double dividerThickness) {
    const double width = rememberedWidth > 0 ? rememberedWidth : kDefaultSideBarWidth;
    return clampPosition(splitWidth - width, splitWidth, dividerThickness);
}

double dividerPositionForDrag(double origin, double delta, double splitWidth,
                              double dividerThickness) {
    return clampPosition(origin + delta, splitWidth, dividerThickness);
}

}  // namespace qm::split
