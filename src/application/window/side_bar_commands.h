// The side-bar commands of a document window: hide and show the side bar at the width remembered
// across windows, and switch it to the thumbnails or the outline, showing it first when hidden.
#pragma once

#include <QPointer>

#include "application/sidebar/side_container_view.h"
#include "application/toolbar/segmented_control.h"
#include "application/window/root_split_view.h"

class ThumbnailsViewController;

namespace qm {

class SideBarCommands {
  public:
    SideBarCommands(RootSplitView* splitView, SideContainerView* sideContainer,
                    ThumbnailsViewController* thumbnails, SegmentedControl* sidebarButton);

    void showHideSideBar();
    void showTableofContents();
    void showThumbnail();

  private:
    QPointer<RootSplitView> splitView_;
    QPointer<SideContainerView> sideContainer_;
    ThumbnailsViewController* thumbnails_;
    QPointer<SegmentedControl> sidebarButton_;
};

}  // namespace qm
