// The thumbnail strip's controller: it makes the strip inside its scroll area (the controller's
// view), answers the strip's questions from the window's document wrapper (page count, 100-point
// thumbnails at priority 4, re-prioritisation and suspension of the rendering queue around each
// batch, the page's own rotation) and posts the user's choice of a cell as
// "ThumbnailsViewSelectionDidChange" {"index": long long, 0-based}.
#pragma once

#include <QObject>

#include <memory>

#include "application/thumbnails/thumbnails_scroll_view.h"
#include "application/thumbnails/thumbnails_view.h"
#include "application/thumbnails/thumbnails_view_data_source.h"
#include "application/thumbnails/thumbnails_view_delegate.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"

class QMPDFDocumentWrapper;

class ThumbnailsViewController : public QObject,
                                 public ThumbnailsViewDataSource,
                                 public ThumbnailsViewDelegate {
  public:
    static constexpr int kThumbnailPriority = 4;

    // Without an executor, images reach the main thread through the Qt event loop.
    explicit ThumbnailsViewController(
        qm::NotificationCenter& center = qm::NotificationCenter::defaultCenter(),
        std::shared_ptr<qm::MainThreadExecutor> executor = nullptr);
    ~ThumbnailsViewController() override;
    ThumbnailsViewController(const ThumbnailsViewController&) = delete;
    ThumbnailsViewController& operator=(const ThumbnailsViewController&) = delete;

    // The scroll area around the strip. The controller owns it until a parent widget takes it;
    // null once that parent has destroyed it.
    ThumbnailsScrollView* view() const { return view_.get(); }
    ThumbnailsView* thumbnailView() const { return thumbnailView_; }

    void setDocumentWrapper(std::shared_ptr<QMPDFDocumentWrapper> wrapper);
    const std::shared_ptr<QMPDFDocumentWrapper>& documentWrapper() const { return wrapper_; }

    // Rebuilds the cells from the wrapper.
    void reload();
    void updateLayout();
    // Selects and reveals the cell of 1-based page `page` without posting; other pages are
    // ignored.
    void scrollToPage(long long page);

    // ThumbnailsViewDataSource
    long long numberOfItemsWithThumbnailView(ThumbnailsView& view) override;
    void beginEditingOfThumbnailView(ThumbnailsView& view) override;
    void requestImageOfItemsAtIndex(long long index, ThumbnailsView& view,
                                    std::weak_ptr<const void> owner,
                                    PDFDrawingCompletionHandler completion) override;
    qm::AffineTransform transformForItemAtIndex(long long index) override;
    void gainPriorityOfItems(const std::vector<std::shared_ptr<ThumbnailItemView>>& items,
                             ThumbnailsView& view) override;
    void endEditingOfThumbnailView(ThumbnailsView& view) override;

    // ThumbnailsViewDelegate
    void thumbnailViewDidSelectItemAtIndex(ThumbnailsView& view, long long index) override;

  private:
    qm::NotificationCenter& center_;
    std::unique_ptr<ThumbnailsScrollView> view_;
    ThumbnailsView* thumbnailView_ = nullptr;
    std::shared_ptr<QMPDFDocumentWrapper> wrapper_;
};
