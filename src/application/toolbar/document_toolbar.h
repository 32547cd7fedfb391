// The document window's toolbar: back/forward, previous/next page, the page-number field,
// zoom, rotation and drag-mode controls, then the search field with its previous/next match
// segments, the inspector button and the side-bar button at the right end.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QToolBar>

#include "application/toolbar/segmented_control.h"

class QMainWindow;

namespace qm {

class DocumentToolbar {
  public:
    // Adds the toolbar to `window`, which owns its widgets.
    explicit DocumentToolbar(QMainWindow& window);

    QToolBar* toolbar() const { return toolbar_; }
    // Segment 0 back, 1 forward.
    SegmentedControl* backAndForward() const { return backAndForward_; }
    // Segment 0 previous page, 1 next page.
    SegmentedControl* previousAndNext() const { return previousAndNext_; }
    // Segment 0 zoom out, 1 actual size, 2 zoom in.
    SegmentedControl* zoom() const { return zoom_; }
    SegmentedControl* rotateLeft() const { return rotateLeft_; }
    SegmentedControl* rotateRight() const { return rotateRight_; }
    SegmentedControl* dragModeButton() const { return dragModeButton_; }
    SegmentedControl* inspectorButton() const { return inspectorButton_; }
    SegmentedControl* sidebarButton() const { return sidebarButton_; }
    QLineEdit* pageNumberField() const { return pageNumberField_; }
    QLineEdit* searchField() const { return searchField_; }
    // Segment 0 previous match, 1 next match.
    SegmentedControl* searchBackNext() const { return searchBackNext_; }

  private:
    QPointer<QToolBar> toolbar_;
    QPointer<SegmentedControl> backAndForward_;
    QPointer<SegmentedControl> previousAndNext_;
    QPointer<SegmentedControl> zoom_;
    QPointer<SegmentedControl> rotateLeft_;
    QPointer<SegmentedControl> rotateRight_;
    QPointer<SegmentedControl> dragModeButton_;
    QPointer<SegmentedControl> inspectorButton_;
    QPointer<SegmentedControl> sidebarButton_;
    QPointer<QLineEdit> pageNumberField_;
    QPointer<QLineEdit> searchField_;
    QPointer<SegmentedControl> searchBackNext_;
};

}  // namespace qm
