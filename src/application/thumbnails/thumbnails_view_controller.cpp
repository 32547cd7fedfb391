/*
 * Joins the thumbnail strip to the document wrapper. The strip calls back into the controller for
 * its cell count, images and rotations, and each question goes on to the current wrapper or gets a
 * neutral answer while there is none. A chosen cell travels the other way, out as a notification.
 * The strip belongs to the scroll area and is only borrowed here, so its pointer is tested before
 * each use after construction.
 */
#include "application/thumbnails/thumbnails_view_controller.h"

#include <unordered_set>

#include "application/thumbnails/thumbnail_grid.h"
#include "display/qm_pdf_document_wrapper.h"

ThumbnailsViewController::ThumbnailsViewController(qm::NotificationCenter& center,
                                                   std::shared_ptr<qm::MainThreadExecutor> executor)
    : center_(center), view_(std::make_unique<ThumbnailsScrollView>()) {
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setFocusPolicy(Qt::NoFocus);
    auto strip = std::make_unique<ThumbnailsView>(nullptr, std::move(executor));
    thumbnailView_ = strip.get();
    thumbnailView_->setDataSource(this);
    thumbnailView_->setDelegate(this);
    view_->setStrip(std::move(strip));
    // The data source has to be set by now. There is no wrapper yet, so a count asked for here is
    // 0.
    thumbnailView_->layoutContent();
    // A parent widget that takes the view may delete it first.
    QObject::connect(view_.get(), &QObject::destroyed, this, [this] {
        (void)view_.release();
        // The strip was handed to the scroll area and goes with it; once this is null, reload(),
        // updateLayout() and scrollToPage() do nothing.
        thumbnailView_ = nullptr;
    });
}

ThumbnailsViewController::~ThumbnailsViewController() {
    if (thumbnailView_) {
        // The strip was given this object twice, so both links are cut before the view is torn
        // down and cannot be called during it.
        thumbnailView_->setDataSource(nullptr);
        thumbnailView_->setDelegate(nullptr);
    }
    if (view_) {
        // Deleting the view emits destroyed(), which would otherwise run the handler from the
        // constructor in the middle of the reset. A view that already has a parent may still be
        // deleted here, as Qt then removes it from that parent.
        QObject::disconnect(view_.get(), nullptr, this, nullptr);
        view_.reset();
    }
}

// Only swaps the pointer; call reload() afterwards to rebuild the cells. Null is accepted and
// makes the count 0.
void ThumbnailsViewController::setDocumentWrapper(std::shared_ptr<QMPDFDocumentWrapper> wrapper) {
    wrapper_ = std::move(wrapper);
}

void ThumbnailsViewController::reload() {
    if (thumbnailView_) {
        thumbnailView_->reloadContent();
    }
}

void ThumbnailsViewController::updateLayout() {
    if (thumbnailView_) {
        thumbnailView_->updateLayout();
    }
}

void ThumbnailsViewController::scrollToPage(long long page) {
    if (!thumbnailView_) {
        return;
    }
    // Pages count from 1 and cells from 0, so page 3 selects cell 2.
    thumbnailView_->select(page - 1);
    thumbnailView_->scrollToIndexToVisible(page - 1);
}

long long ThumbnailsViewController::numberOfItemsWithThumbnailView(ThumbnailsView& /*view*/) {
    return wrapper_ ? wrapper_->pages() : 0;
}

void ThumbnailsViewController::beginEditingOfThumbnailView(ThumbnailsView& /*view*/) {
    if (wrapper_) {
        // Must be matched by endEditingOfThumbnailView(), or the wrapper's queue stays suspended.
        wrapper_->setQueueSuspended(true);
    }
}

void ThumbnailsViewController::requestImageOfItemsAtIndex(long long index, ThumbnailsView& /*view*/,
                                                          std::weak_ptr<const void> owner,
                                                          PDFDrawingCompletionHandler completion) {
    // Without a wrapper the completion is dropped and never called.
    if (wrapper_) {
        wrapper_->requestThumbnailAtIndex(index, qm::thumbnails::kThumbnailFrameSize,
                                          std::move(owner), kThumbnailPriority,
                                          std::move(completion));
    }
}

qm::AffineTransform ThumbnailsViewController::transformForItemAtIndex(long long index) {
    // A negative index would turn into a huge one in the cast to std::size_t below.
    if (!wrapper_ || index < 0) {
        return qm::AffineTransform::identity();
    }
    const auto table = wrapper_->pageTable();
    const qm::PageGeometry* page = table->at(static_cast<std::size_t>(index));
    return page ? qm::thumbnails::transformForRotation(page->rotation)
                : qm::AffineTransform::identity();
}

void ThumbnailsViewController::gainPriorityOfItems(
    const std::vector<std::shared_ptr<ThumbnailItemView>>& items, ThumbnailsView& /*view*/) {
    if (!wrapper_) {
        return;
    }
    // Cells are told apart by address alone, the same identity that a request carries as its
    // owner.
    std::unordered_set<const void*> owners;
    for (const auto& item : items) {
        owners.insert(item.get());
    }
    wrapper_->gainPriority(owners);
}

void ThumbnailsViewController::endEditingOfThumbnailView(ThumbnailsView& /*view*/) {
    if (wrapper_) {
        wrapper_->setQueueSuspended(false);
    }
}

void ThumbnailsViewController::thumbnailViewDidSelectItemAtIndex(ThumbnailsView& /*view*/,
                                                                 long long index) {
    // Passing this object as the sender lets observers tell one window's strip from another's.
    center_.post("ThumbnailsViewSelectionDidChange", this, {{"index", index}});
}
