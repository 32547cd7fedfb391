/*
 * Adapts a magnifying scroll view to the host interface of the page view and joins the two.
 * Requests from the page view pass through the host to the scroll view, while the scroll view's
 * signals come back as direct calls on the page view. The scroll view is held by a guarded
 * pointer, so once it is gone queries give empty defaults and commands do nothing.
 */
#include "display/image_field_scroll_host.h"

#include <QPointer>

#include "display/centering_clip_view.h"

ImageFieldScrollHost::ImageFieldScrollHost(qm::MagnifyingScrollView* scrollView)
    : scrollView_(scrollView) {}

double ImageFieldScrollHost::magnification() const {
    return scrollView_ ? scrollView_->magnification() : 0.0;
}

qm::RectD ImageFieldScrollHost::visibleRect() const {
    if (!scrollView_) {
        return {};
    }
    const qm::RectD visible = scrollView_->documentVisibleRect();
    // A null rectangle comes back as the default one, the same answer as without a scroll view, so
    // callers meet a single form of "nothing visible".
    return visible.isNull() ? qm::RectD{} : visible;
}

void ImageFieldScrollHost::setDocumentSize(qm::SizeD size) {
    if (scrollView_) {
        scrollView_->setDocumentSize(size);
    }
}

void ImageFieldScrollHost::scrollToPoint(qm::PointD origin) {
    if (scrollView_) {
        scrollView_->scrollToPoint(origin);
    }
}

void ImageFieldScrollHost::magnifyToFitRect(const qm::RectD& rect) {
    if (scrollView_) {
        scrollView_->magnifyToFitRect(rect);
    }
}

QTransform ImageFieldScrollHost::viewToWidget() const {
    return scrollView_ ? scrollView_->documentTransform() : QTransform();
}

ImageFieldView* installImageFieldView(qm::MagnifyingScrollView& scrollView,
                                      std::unique_ptr<ImageFieldView> view,
                                      ImageFieldScrollHost& host) {
    ImageFieldView* const page = view.get();
    const QPointer<ImageFieldView> guarded(page);
    page->setHost(&host);
    // The clip constraint belongs to the scroll view and may be asked after the page view has
    // gone, hence the guarded pointer and the default mode.
    scrollView.setClipConstraint(std::make_unique<qm::CenteringClipView>([guarded] {
        if (!guarded) {
            return qm::CenteringDocumentMode{};
        }
        return qm::CenteringDocumentMode{guarded->fitToWindow(), guarded->layoutMode()};
    }));
    scrollView.setDocumentView(std::move(view));
    QObject::connect(&scrollView, &qm::MagnifyingScrollView::boundsChanged, page,
                     [page] { page->visibleRectDidChange(); });
    QObject::connect(&scrollView, &qm::MagnifyingScrollView::liveMagnifyEnded, page,
                     [page] { page->magnificationDidEnd(); });
    QObject::connect(&scrollView, &qm::MagnifyingScrollView::magnificationChanged, page,
                     [page, &scrollView](double) {
                         // The steps of an animated zoom are skipped, because each report forces
                         // the page images to be refreshed; a change made without animation is
                         // reported at once.
                         if (!scrollView.isAnimatingMagnification()) {
                             page->magnificationDidEnd();
                         }
                     });
    return page;
}
