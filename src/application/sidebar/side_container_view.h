// The side bar of a document window: the thumbnail strip or the outline panel above a 23-point
// control bar with a resize handle at its left end and the two mode buttons at its right end.
// A drag of the handle goes out as notifications (object: the view):
//   "SideContainerHandleWillStartResize"  press on the handle
//   "SideContainerHandleDidResize"        every move while dragging; {"delta": double, window
//                                         points from where the drag began, positive rightwards}
//   "SideContainerHandleDidEndResize"     release after a drag
//   "SideContainerTOCViewDidShow"         the outline view was made visible by a mode switch
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "application/sidebar/side_container_geometry.h"
#include "platform/notification_center.h"

class SideContainerView : public QWidget {
  public:
    // Without a centre, notifications go to the default one.
    explicit SideContainerView(QWidget* parent = nullptr, qm::NotificationCenter* center = nullptr);

    // The area above the control bar, in the view's coordinates.
    QRect contentFrame() const;
    qm::sidebar::SideContainerGeometry geometryOfParts() const;

    // The content views become children of the container (a view set before is taken out and
    // handed back to no parent, so its owner may keep it); each is shown only in its own mode.
    void setTOCView(QWidget* view);
    void setThumbnailView(QWidget* view);
    QWidget* TOCView() const { return tocView_; }
    QWidget* thumbnailView() const { return thumbnailView_; }

    void showTOCView();
    void showThumbnailView();
    void handleIndexButton() { showTOCView(); }
    void handleThumbnailButton() { showThumbnailView(); }
    bool isThumbnailMode() const { return showThumbnail_; }
    bool isHandleDragging() const { return handleDragging_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void placeContent(QWidget* view, bool shown);
    void updateCursor(QPointF position);

    qm::NotificationCenter* center_;
    QPointF dragStart_;
    bool handleDragging_ = false;
    bool showThumbnail_ = true;
    QPointer<QWidget> tocView_;
    QPointer<QWidget> thumbnailView_;
};
