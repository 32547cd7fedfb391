// Where the divider of a document window's split view goes: the page pane on the left, the side
// bar on the right. Positions are the divider's x, which is the page pane's width (points).
#pragma once

namespace qm::split {

// A drag never leaves the side bar narrower than this.
inline constexpr double kMinimumSideBarWidth = 150;
// A remembered or dragged width never leaves the page pane narrower than this.
inline constexpr double kMinimumPagePaneWidth = 200;
// The side bar's width, with its divider, when no width has been remembered yet: one column of
// thumbnails with room for a scroll bar.
inline constexpr double kDefaultSideBarWidth = 180;

// The largest divider position a drag may reach, from the largest the split view proposes.
double constrainMaxCoordinate(double proposedMaximum);

// What hiding the side bar remembers: the split view's width less the page pane's, that is the
// side bar with its divider.
double sideBarWidthToRemember(double splitWidth, double pagePaneWidth);

// The divider position that shows the side bar `rememberedWidth` wide (0: nothing remembered,
// the default width), kept so that the side bar is at least its minimum and the page pane at
// least its minimum where the split view is wide enough for both; the page pane's minimum
// gives way first.
double dividerPositionForShowing(double splitWidth, double rememberedWidth,
                                 double dividerThickness);

// The divider position a handle drag asks for: where the page pane ended when the drag began
// plus the pointer's distance from where it began, held to the same limits.
double dividerPositionForDrag(double origin, double delta, double splitWidth,
                              double dividerThickness);

}  // namespace qm::split
