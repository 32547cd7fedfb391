// The side-bar width that hiding a side bar last measured, shared by every document window of
// the process: showing a side bar in any window restores it. 0 until a side bar has been hidden.
// Main thread only.
#pragma once

namespace qm {

double lastSideBarWidth();
void setLastSideBarWidth(double width);

}  // namespace qm
