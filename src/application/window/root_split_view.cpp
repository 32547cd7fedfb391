/*
 * Places the divider between page pane and side bar at positions worked out by the split rules.
 * Showing, dragging and first adding the side bar go through setPositionOfDivider, which sets both
 * sizes and then runs the resize handler. Hiding stores a width that showing reads back. Panes are
 * found by index, so the page pane has to be added before the side bar.
 */
#include "application/window/root_split_view.h"

#include <cmath>

#include "application/window/side_bar_width.h"
#include "application/window/split_view_rules.h"

namespace qm {

RootSplitView::RootSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("rootSplitView"));
    setChildrenCollapsible(false);
    // The side bar's own handle resizes it; the divider is a hairline.
    setHandleWidth(1);
    // QSplitter emits this for handle moves but not for setSizes, which is why
    // setPositionOfDivider notifies by itself.
    QObject::connect(this, &QSplitter::splitterMoved, this, [this] { subviewsResized(); });
}

void RootSplitView::setPagePane(QWidget* pane) {
    insertWidget(0, pane);
    setStretchFactor(0, 1);
    // The real minimum is kept by the split rules, which let it give way in a narrow window.
    pane->setMinimumWidth(1);
}

void RootSplitView::setSideBar(QWidget* sideBar) {
    insertWidget(1, sideBar);
    setStretchFactor(1, 0);
    sideBar->setMinimumWidth(static_cast<int>(split::kMinimumSideBarWidth));
    setCollapsible(1, false);
    setPositionOfDivider(
        split::dividerPositionForShowing(width(), lastSideBarWidth(), handleWidth()));
}

double RootSplitView::dividerPosition() const {
    const QWidget* const pane = pagePane();
    return pane ? pane->width() : 0;
}

void RootSplitView::setPositionOfDivider(double position) {
    if (count() < 2) {
        return;
    }
    const int page = static_cast<int>(std::lround(position));
    setSizes({page, std::max(0, width() - handleWidth() - page)});
    subviewsResized();
}

bool RootSplitView::isSideBarHidden() const {
    const QWidget* const side = sideBar();
    return !side || side->isHidden();
}

void RootSplitView::hideSideBar() {
    QWidget* const side = sideBar();
    if (!side || side->isHidden()) {
        return;
    }
    // Measured before hiding, while the page pane has not yet taken over the room. At width 1000
    // with a 749 page pane, 251 is stored, and showing again gives 1000 - 251 = 749.
    setLastSideBarWidth(split::sideBarWidthToRemember(width(), dividerPosition()));
    side->hide();
    subviewsResized();
}

void RootSplitView::showSideBar() {
    QWidget* const side = sideBar();
    if (!side || !side->isHidden()) {
        return;
    }
    side->show();
    setPositionOfDivider(
        split::dividerPositionForShowing(width(), lastSideBarWidth(), handleWidth()));
}

void RootSplitView::beginHandleDrag() {
    dragOrigin_ = count() > 0 ? dividerPosition() : 0;
}

void RootSplitView::dragHandleBy(double delta) {
    // Adding to the fixed origin keeps errors from piling up: from 700, deltas of -50 and then -80
    // ask for 650 and then 620.
    setPositionOfDivider(split::dividerPositionForDrag(dragOrigin_, delta, width(), handleWidth()));
}

void RootSplitView::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    subviewsResized();
}

void RootSplitView::subviewsResized() {
    if (onSubviewsResized_) {
        onSubviewsResized_();
    }
}

}  // namespace qm
