// The thumbnail strip: a vertically scrolling grid of page cells painted by one widget that fills
// its scroll view's viewport. Cell frames are in content coordinates (the whole grid, y down);
// the widget shows the part of the content from the scroll offset down. It asks its data source
// for the images of the cells in view and of no others, keeps the held images within a budget,
// keeps the selection and handles Up, Down, Home and End.
#pragma once

#include <QWidget>

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "application/thumbnails/thumbnail_grid.h"
#include "application/thumbnails/thumbnail_item_view.h"
#include "display/pdf_drawing_operation.h"
#include "platform/main_thread.h"

class ThumbnailsViewDataSource;
class ThumbnailsViewDelegate;
class ThumbnailsScrollView;

class ThumbnailsView : public QWidget {
  public:
    static constexpr std::size_t kDefaultImageBudget = 64U << 20U;

    // Without an executor, images reach the main thread through the Qt event loop.
    explicit ThumbnailsView(QWidget* parent = nullptr,
                            std::shared_ptr<qm::MainThreadExecutor> executor = nullptr);
    ~ThumbnailsView() override;
    ThumbnailsView(const ThumbnailsView&) = delete;
    ThumbnailsView& operator=(const ThumbnailsView&) = delete;

    // Both held weakly: they must outlive the strip or be cleared first.
    void setDataSource(ThumbnailsViewDataSource* dataSource) { dataSource_ = dataSource; }
    ThumbnailsViewDataSource* dataSource() const { return dataSource_; }
    void setDelegate(ThumbnailsViewDelegate* delegate) { delegate_ = delegate; }
    ThumbnailsViewDelegate* delegate() const { return delegate_; }

    // Discards every cell and builds one per item of the data source, lays them out, requests
    // the images of those in view and selects the first. The scroll position stays.
    void reloadContent();
    void prepareViews(long long count);
    long long currentRows() const { return shape_.columns; }
    qm::thumbnails::GridShape gridShape() const { return shape_; }
    // Places the cells for the strip's width and sets the scroll range to the rows' height.
    void layoutContent();
    // The rows' height: 2 points above the first row and below the last; 0 without cells.
    double contentHeight() const;
    // The content y shown at the strip's top edge; set by the scroll view.
    double contentOffset() const { return contentOffset_; }
    void setContentOffset(double offset);
    // layoutContent, then the requests for the cells in view.
    void updateLayout();

    const std::vector<std::shared_ptr<ThumbnailItemView>>& itemViews() const { return items_; }
    std::shared_ptr<ThumbnailItemView> itemAt(long long index) const;
    std::vector<std::shared_ptr<ThumbnailItemView>> itemsInRect(const qm::RectD& rect) const;
    // The part of the content the strip shows (content coordinates); empty while the strip is
    // hidden.
    qm::RectD visibleRect() const;
    // Requests the images of the visible cells not yet requested, re-prioritising the queue
    // around the batch.
    void enqueuUpdateItemInVisibleRect();

    // Selects cell `index` without telling the delegate; out-of-range indices are ignored.
    void select(long long index);
    // The selected cell's index, 0 when none.
    long long selectionIndex() const;
    std::shared_ptr<ThumbnailItemView> selectedItem() const { return selectedItem_.lock(); }
    void scrollToIndexToVisible(long long index);
    void selectItemView(const std::shared_ptr<ThumbnailItemView>& item);
    // A click on a cell: selects it and tells the delegate, unless it is already selected.
    void itemViewDidClicked(const std::shared_ptr<ThumbnailItemView>& item);
    // Keyboard selection: selects, reveals and tells the delegate.
    void selectItem(const std::shared_ptr<ThumbnailItemView>& item);
    void selectPreviousItem();
    void selectNextItem();
    void scrollToHome();
    void scrollToEnd();

    // The bytes of the images the cells hold, and the most they may hold before cells far from
    // view give theirs back.
    std::size_t heldImageBytes() const { return heldBytes_; }
    std::size_t imageBudget() const { return imageBudget_; }
    void setImageBudget(std::size_t bytes);

    // Whether the selection is drawn focused: the strip has focus and the application is active.
    bool drawsFocusedSelection() const;
    void setApplicationActive(bool active);
    // The backdrop colour of a selected cell: light, or black when the palette is dark.
    QColor thumbnailSelectionColor() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    ThumbnailsScrollView* scrollArea() const;
    // Repaints the part of the widget that shows `frame` (content coordinates).
    void updateContentRect(const qm::RectD& frame);
    PDFDrawingCompletionHandler thumbnailImageCompletion(
        const std::shared_ptr<ThumbnailItemView>& item);
    void imageDidArrive(const std::shared_ptr<ThumbnailItemView>& item, const QImage& image);
    void giveBackFarImages();
    void forgetImage(ThumbnailItemView& item);
    void paintItem(QPainter& painter, const ThumbnailItemView& item) const;

    const std::shared_ptr<qm::MainThreadExecutor> executor_;
    // Lets a late completion find out whether the strip still exists.
    const std::shared_ptr<ThumbnailsView*> self_;
    ThumbnailsViewDataSource* dataSource_ = nullptr;
    ThumbnailsViewDelegate* delegate_ = nullptr;
    std::vector<std::shared_ptr<ThumbnailItemView>> items_;
    std::weak_ptr<ThumbnailItemView> selectedItem_;
    qm::thumbnails::GridShape shape_;
    // Counts reloads, so that an image asked for before one is dropped.
    unsigned long long generation_ = 0;
    std::set<long long> withImages_;
    std::size_t heldBytes_ = 0;
    std::size_t imageBudget_ = kDefaultImageBudget;
    double contentOffset_ = 0;
    bool applicationActive_ = true;
};
