/*
 * Carries out the side-bar commands by driving the split view, the container and the toolbar
 * button together. Both pane commands open a hidden side bar through showHideSideBar, so the
 * button image follows, and then switch the container. Nothing happens once the split view or
 * container is gone; the button is optional.
 */
#include "application/window/side_bar_commands.h"

#include "application/thumbnails/thumbnails_view_controller.h"

namespace qm {

SideBarCommands::SideBarCommands(RootSplitView* splitView, SideContainerView* sideContainer,
                                 ThumbnailsViewController* thumbnails,
                                 SegmentedControl* sidebarButton)
    : splitView_(splitView),
      sideContainer_(sideContainer),
      thumbnails_(thumbnails),
      sidebarButton_(sidebarButton) {}

void SideBarCommands::showHideSideBar() {
    if (!splitView_ || !sideContainer_) {
        return;
    }
    if (!splitView_->isSideBarHidden()) {
        splitView_->hideSideBar();
        if (sidebarButton_) {
            sidebarButton_->setImage(QStringLiteral("TB_sidebar"), 0);
        }
        return;
    }
    splitView_->showSideBar();
    // Runs after showing, so the thumbnails are laid out at the restored width.
    if (sideContainer_->isThumbnailMode() && thumbnails_) {
        thumbnails_->updateLayout();
    }
    if (sidebarButton_) {
        sidebarButton_->setImage(QStringLiteral("TB_sidebar_On"), 0);
    }
}

void SideBarCommands::showTableofContents() {
    if (!splitView_ || !sideContainer_) {
        return;
    }
    // The check matters because showHideSideBar would close an open side bar.
    if (splitView_->isSideBarHidden()) {
        showHideSideBar();
    }
    sideContainer_->showTOCView();
}

void SideBarCommands::showThumbnail() {
    if (!splitView_ || !sideContainer_) {
        return;
    }
    if (splitView_->isSideBarHidden()) {
        showHideSideBar();
    }
    sideContainer_->showThumbnailView();
}

}  // namespace qm
