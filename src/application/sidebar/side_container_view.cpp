/*
 * Shows one of two content views above a painted control bar and turns mouse input into mode
 * switches and resize notifications. showThumbnail_ decides which view is visible and which button
 * is drawn as on. Painting, hit testing and layout all take their rectangles from
 * geometryOfParts(), computed anew from the current size. The view does not resize itself during a
 * drag; it only posts how far the pointer has moved.
 */
#include "application/sidebar/side_container_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <string_view>

#include "application/images/image_loader.h"

namespace {

QRectF toQt(const qm::RectD& r) {
    return {r.minX(), r.minY(), r.width(), r.height()};
}

}  // namespace

// The centre is kept as a plain pointer and must outlive the view.
SideContainerView::SideContainerView(QWidget* parent, qm::NotificationCenter* center)
    : QWidget(parent), center_(center ? center : &qm::NotificationCenter::defaultCenter()) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Moves without a button pressed set the cursor over the handle.
    setMouseTracking(true);
}

qm::sidebar::SideContainerGeometry SideContainerView::geometryOfParts() const {
    return qm::sidebar::sideContainerGeometry(width(), height());
}

QRect SideContainerView::contentFrame() const {
    return toQt(geometryOfParts().content).toRect();
}

void SideContainerView::placeContent(QWidget* view, bool shown) {
    // Changing the parent hides a widget, so visibility is set last.
    view->setParent(this);
    view->setGeometry(contentFrame());
    view->setVisible(shown);
}

void SideContainerView::setTOCView(QWidget* view) {
    // Setting the same view again skips the detaching and only places it anew. A view its owner
    // has deleted reads as null here.
    if (tocView_ && tocView_ != view) {
        // Without a parent the old view would be a window of its own, so it must not stay visible.
        tocView_->hide();
        tocView_->setParent(nullptr);
    }
    tocView_ = view;
    if (view) {
        placeContent(view, !showThumbnail_);
    }
}

void SideContainerView::setThumbnailView(QWidget* view) {
    if (thumbnailView_ && thumbnailView_ != view) {
        thumbnailView_->hide();
        thumbnailView_->setParent(nullptr);
    }
    thumbnailView_ = view;
    if (view) {
        placeContent(view, showThumbnail_);
    }
}

void SideContainerView::showTOCView() {
    if (!showThumbnail_) {
        return;
    }
    showThumbnail_ = false;
    if (thumbnailView_) {
        thumbnailView_->hide();
    }
    update();
    if (tocView_) {
        tocView_->show();
        // Posted after the flag and both views have changed, so listeners find the switch
        // complete. Choosing the mode already shown posts nothing, nor does a switch with no
        // outline view set.
        center_->post("SideContainerTOCViewDidShow", this);
    }
}

void SideContainerView::showThumbnailView() {
    if (showThumbnail_) {
        return;
    }
    showThumbnail_ = true;
    if (tocView_) {
        tocView_->hide();
    }
    if (thumbnailView_) {
        thumbnailView_->show();
    }
    update();
}

void SideContainerView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const auto parts = geometryOfParts();
    const qreal ratio = devicePixelRatioF();
    qm::ImageLoader& images = qm::ImageLoader::shared();
    // Each image is drawn once at its own size and stretched to its place, so that resizing
    // the side bar draws nothing new.
    const auto draw = [&](std::string_view name, const qm::RectD& rect) {
        const QPixmap pixmap = images.pixmap(name, images.naturalSize(name), ratio);
        if (!pixmap.isNull()) {
            // The source rectangle is in the pixmap's own pixels, so the whole image is used at
            // any device pixel ratio.
            painter.drawPixmap(toQt(rect), pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
        }
    };
    // The background comes first because the buttons lie on top of it.
    draw("SB_background", parts.bar);
    draw("SB_dividerHandle", parts.handle);
    draw(showThumbnail_ ? "SB_tableOfContents" : "SB_tableOfContents_On", parts.indexButton);
    draw(showThumbnail_ ? "SB_thumbnail_On" : "SB_thumbnail", parts.thumbnailButton);
}

void SideContainerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect content = contentFrame();
    // The hidden view is resized too, so a mode switch can simply show it.
    for (QWidget* view : {tocView_.data(), thumbnailView_.data()}) {
        if (view) {
            view->setGeometry(content);
        }
    }
}

void SideContainerView::updateCursor(QPointF position) {
    const auto part = qm::sidebar::hitTest(geometryOfParts(), {position.x(), position.y()});
    // During a drag the pointer may leave the handle; the resize cursor stays until the release.
    if (handleDragging_ || part == qm::sidebar::SideContainerPart::Handle) {
        setCursor(Qt::SizeHorCursor);
    } else {
        unsetCursor();
    }
}

void SideContainerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    switch (qm::sidebar::hitTest(geometryOfParts(), {at.x(), at.y()})) {
        case qm::sidebar::SideContainerPart::Handle:
            // Taken relative to the window, so the distance stays right even if the view is moved
            // or resized during the drag.
            dragStart_ = event->scenePosition();
            // Set before the post, as it is cleared before the one that ends the drag, so
            // isHandleDragging() already gives the new state to listeners.
            handleDragging_ = true;
            center_->post("SideContainerHandleWillStartResize", this);
            break;
        case qm::sidebar::SideContainerPart::IndexButton:
            handleIndexButton();
            break;
        case qm::sidebar::SideContainerPart::ThumbnailButton:
            handleThumbnailButton();
            break;
        case qm::sidebar::SideContainerPart::None:
            break;
    }
}

void SideContainerView::mouseMoveEvent(QMouseEvent* event) {
    if (handleDragging_) {
        // Measured from the press, not from the last move: a press at 100 followed by moves to 110
        // and 125 sends 10, then 25. Listeners must not add these up.
        const double delta = event->scenePosition().x() - dragStart_.x();
        center_->post("SideContainerHandleDidResize", this, {{"delta", delta}});
    }
    updateCursor(event->position());
}

void SideContainerView::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button leaves a drag running.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (handleDragging_) {
        handleDragging_ = false;
        center_->post("SideContainerHandleDidEndResize", this);
    }
    updateCursor(event->position());
}
