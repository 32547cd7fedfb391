/*
 * Lays out page cells, requests images for those in view and paints them with the selection.
 * Reloads, width changes and scrolling end in a request pass; each finished image is posted
 * through the executor, checked against the current cells, stored, counted against the budget and
 * repainted. Cell frames stay in content coordinates, so painting, hit testing and repaint
 * requests each have to apply contentOffset_. Layout must follow the creation of cells and precede
 * requests, because the cells in view are found from the grid shape.
 */
#include "application/thumbnails/thumbnails_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "application/images/image_loader.h"
#include "application/thumbnails/thumbnails_scroll_view.h"
#include "application/thumbnails/thumbnails_view_data_source.h"
#include "application/thumbnails/thumbnails_view_delegate.h"

namespace {

namespace grid = qm::thumbnails;

QRectF toQt(const qm::RectD& r) {
    return {r.minX(), r.minY(), r.width(), r.height()};
}

std::shared_ptr<qm::MainThreadExecutor> defaultExecutor() {
    // The application object outlives every strip, so work posted by a late completion always
    // has a context; the work itself checks that the strip still exists.
    return std::make_shared<qm::QtMainThreadExecutor>(QCoreApplication::instance());
}

// Lightness runs from 0 to 255, so 128 splits the range in half.
bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

}  // namespace

ThumbnailsView::ThumbnailsView(QWidget* parent, std::shared_ptr<qm::MainThreadExecutor> executor)
    : QWidget(parent),
      executor_(executor ? std::move(executor) : defaultExecutor()),
      self_(std::make_shared<ThumbnailsView*>(this)) {
    // Key events and the focused highlight both depend on the strip taking focus, here by click or
    // Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before painting, so paintEvent must fill the whole dirty
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without a QGuiApplication there is no state to follow, and applicationActive_ keeps its
    // initial true.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        applicationActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    setApplicationActive(state == Qt::ApplicationActive);
                });
    }
}

ThumbnailsView::~ThumbnailsView() = default;

ThumbnailsScrollView* ThumbnailsView::scrollArea() const {
    QWidget* viewport = parentWidget();
    auto* area = viewport ? dynamic_cast<ThumbnailsScrollView*>(viewport->parentWidget()) : nullptr;
    // The strip may have another parent, or may have been replaced in the scroll view while it
    // waits for deletion; both give null, and callers then fall back to the strip's own size or
    // skip scrolling.
    return area && area->strip() == this ? area : nullptr;
}

void ThumbnailsView::updateContentRect(const qm::RectD& frame) {
    // toAlignedRect rounds outwards, so a frame with fractional edges is repainted completely.
    update(toQt(frame.offsetBy(0, -contentOffset_)).toAlignedRect());
}

// Cells.

void ThumbnailsView::reloadContent() {
    const long long count = dataSource_ ? dataSource_->numberOfItemsWithThumbnailView(*this) : 0;
    prepareViews(count);
    layoutContent();
    // Layout may already have started a request pass if the scroll value was clamped. The touch
    // flags keep this second pass from asking twice for the same cell.
    enqueuUpdateItemInVisibleRect();
    if (!items_.empty()) {
        // Goes through selectItemView, so the delegate isn't told and the strip doesn't scroll.
        selectItemView(items_.front());
    }
}

void ThumbnailsView::prepareViews(long long count) {
    // Images asked for by the old cells must not land on the new ones.
    ++generation_;
    items_.clear();
    selectedItem_.reset();
    withImages_.clear();
    // The byte count and withImages_ describe the same set of cells and must be reset together.
    heldBytes_ = 0;
    if (count > 0) {
        // A negative count must not reach this cast, where it would turn into a huge unsigned
        // size.
        items_.reserve(static_cast<std::size_t>(count));
    }
    for (long long i = 0; i < count; ++i) {
        items_.push_back(std::make_shared<ThumbnailItemView>(i, this));
    }
    update();
}

std::shared_ptr<ThumbnailItemView> ThumbnailsView::itemAt(long long index) const {
    if (index < 0 || index >= static_cast<long long>(items_.size())) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index)];
}

// Layout.

double ThumbnailsView::contentHeight() const {
    return grid::contentHeight(static_cast<long long>(items_.size()), shape_);
}

void ThumbnailsView::layoutContent() {
    ThumbnailsScrollView* area = scrollArea();
    const int w = area ? area->viewport()->width() : width();
    // The shape and the frames must be in place before the scroll view is told: it calls back for
    // contentHeight() and may set a new offset, which starts a request pass using them.
    shape_ = grid::gridShapeForWidth(w);
    for (const auto& item : items_) {
        item->setFrame(grid::cellFrame(item->index(), shape_));
    }
    if (area) {
        area->contentHeightDidChange();
    }
    update();
}

void ThumbnailsView::setContentOffset(double offset) {
    // The scroll view can report the same value twice, through scrollContentsBy and then directly;
    // the second report stops here without another request pass.
    if (offset == contentOffset_) {
        return;
    }
    contentOffset_ = offset;
    update();
    enqueuUpdateItemInVisibleRect();
}

void ThumbnailsView::updateLayout() {
    layoutContent();
    enqueuUpdateItemInVisibleRect();
}

std::vector<std::shared_ptr<ThumbnailItemView>> ThumbnailsView::itemsInRect(
    const qm::RectD& rect) const {
    std::vector<std::shared_ptr<ThumbnailItemView>> found;
    for (const long long i :
         grid::cellsInRect(rect, static_cast<long long>(items_.size()), shape_)) {
        // The index needs no check, as cellsInRect is given the current cell count.
        found.push_back(items_[static_cast<std::size_t>(i)]);
    }
    return found;
}

qm::RectD ThumbnailsView::visibleRect() const {
    // A hidden strip has no cells in view, so request passes ask for no images until showEvent
    // runs one.
    if (!isVisible()) {
        return {};
    }
    // The widget's area moved to the scroll offset, within the rows.
    const qm::RectD content(0, 0, width(), contentHeight());
    // Rows 300 points high in a strip of 400 at offset 0 give a rectangle from 0 to 300, not the
    // blank space below.
    const qm::RectD shown = content.intersection(qm::RectD(0, contentOffset_, width(), height()));
    return shown.isEmpty() ? qm::RectD{} : shown;
}

// Requests.

void ThumbnailsView::enqueuUpdateItemInVisibleRect() {
    if (!dataSource_) {
        return;
    }
    const auto visible = itemsInRect(visibleRect());
    dataSource_->beginEditingOfThumbnailView(*this);
    // The whole visible batch is passed, including cells requested earlier, so that their pending
    // work can gain priority too.
    dataSource_->gainPriorityOfItems(visible, *this);
    for (const auto& item : visible) {
        if (item->touch()) {
            continue;
        }
        // Set before the request, because imageDidArrive drops an image whose cell has the flag
        // clear, and an executor that runs posted work at once could get there during the call.
        item->setTouch(true);
        dataSource_->requestImageOfItemsAtIndex(item->index(), *this, item,
                                                thumbnailImageCompletion(item));
    }
    dataSource_->endEditingOfThumbnailView(*this);
}

PDFDrawingCompletionHandler ThumbnailsView::thumbnailImageCompletion(
    const std::shared_ptr<ThumbnailItemView>& item) {
    // The strip and the cell are held weakly so that a queued drawing keeps neither alive. The
    // executor is shared, since it must still accept the post after the strip is gone.
    const std::weak_ptr<ThumbnailsView*> view = self_;
    const std::weak_ptr<ThumbnailItemView> cell = item;
    const std::shared_ptr<qm::MainThreadExecutor> executor = executor_;
    const unsigned long long generation = generation_;
    // Runs on the rendering queue's thread: it only hands the image on.
    return [view, cell, executor, generation](const QImage& image) {
        executor->post([view, cell, generation, image] {
            // Locking keeps the pointer's holder alive, not the widget, so this check belongs in
            // the posted work on the main thread and not in the outer lambda.
            const auto strip = view.lock();
            const auto target = cell.lock();
            // Another owner may keep a discarded cell alive past a reload; the generation then
            // differs and the image is dropped.
            if (strip && target && (*strip)->generation_ == generation &&
                target->parent() == *strip) {
                (*strip)->imageDidArrive(target, image);
            }
        });
    };
}

void ThumbnailsView::imageDidArrive(const std::shared_ptr<ThumbnailItemView>& item,
                                    const QImage& image) {
    // The flag is clear if the cell gave its image back after the request; a late result is not
    // wanted then.
    if (!item->touch()) {
        return;
    }
    // Takes the bytes of an earlier image off the count before the new one is added. It also
    // clears the touch flag, which is why the flag is set again next.
    forgetImage(*item);
    item->setTouch(true);
    item->setImage(image);
    item->setTransform(dataSource_ ? dataSource_->transformForItemAtIndex(item->index())
                                   : qm::AffineTransform::identity());
    heldBytes_ += item->imageBytes();
    // A null image is entered too, with 0 bytes: the cell has its answer and isn't requested again
    // while the entry stands.
    withImages_.insert(item->index());
    // Runs after the new image is counted, so an image that landed far from the view can be given
    // back at once.
    giveBackFarImages();
    updateContentRect(item->frame());
}

void ThumbnailsView::forgetImage(ThumbnailItemView& item) {
    if (withImages_.erase(item.index()) > 0) {
        // The size has to be read before releaseImage empties the image. The minimum keeps the
        // unsigned count from wrapping below zero.
        heldBytes_ -= std::min(heldBytes_, item.imageBytes());
    }
    item.releaseImage();
}

void ThumbnailsView::setImageBudget(std::size_t bytes) {
    imageBudget_ = bytes;
    giveBackFarImages();
}

void ThumbnailsView::giveBackFarImages() {
    if (heldBytes_ <= imageBudget_) {
        return;
    }
    // The cells in view keep theirs; of the others, the one farthest from the view goes first.
    const auto visible =
        grid::cellsInRect(visibleRect(), static_cast<long long>(items_.size()), shape_);
    // With nothing in view, distances are measured from the selected cell, or from cell 0 without
    // a selection.
    const long long anchor = selectedItem() ? selectedItem()->index() : 0;
    const long long first = visible.empty() ? anchor : visible.front();
    const long long last = visible.empty() ? anchor : visible.back();
    while (heldBytes_ > imageBudget_ && !withImages_.empty()) {
        // The set is ordered, so the farthest cell with an image is at one of its two ends.
        const long long low = *withImages_.begin();
        const long long high = *withImages_.rbegin();
        const long long below = first - low;
        const long long above = high - last;
        // Everything left lies within the range in view, and the loop stops even if the budget is
        // still exceeded.
        if (below <= 0 && above <= 0) {
            break;
        }
        // With cells 10 to 15 in view and images from 2 to 30, below is 8 and above is 15, so cell
        // 30 goes first. A tie also takes the higher index.
        const long long farthest = above >= below ? high : low;
        ThumbnailItemView& item = *items_[static_cast<std::size_t>(farthest)];
        forgetImage(item);
        updateContentRect(item.frame());
    }
}

// Selection.

void ThumbnailsView::select(long long index) {
    if (const auto item = itemAt(index)) {
        selectItemView(item);
    }
}

long long ThumbnailsView::selectionIndex() const {
    const auto item = selectedItem();
    return item ? item->index() : 0;
}

void ThumbnailsView::scrollToIndexToVisible(long long index) {
    const auto item = itemAt(index);
    ThumbnailsScrollView* area = scrollArea();
    if (!item || !area) {
        return;
    }
    // The margins round up so that the whole frame is shown.
    const QRectF frame = toQt(item->frame());
    // A frame from 296 to 431 has its centre at 363.5, giving y = 363 and margin 68: the request
    // covers 295 to 431.
    area->ensureVisible(std::floor(frame.center().y()), std::ceil(frame.height() / 2));
}

void ThumbnailsView::selectItemView(const std::shared_ptr<ThumbnailItemView>& item) {
    // The old cell is cleared before the new one is marked, so selecting the same cell again
    // leaves it selected. A null item just clears the selection.
    if (const auto old = selectedItem()) {
        old->setSelected(false);
        updateContentRect(old->frame());
    }
    if (item) {
        item->setSelected(true);
        updateContentRect(item->frame());
    }
    selectedItem_ = item;
}

void ThumbnailsView::itemViewDidClicked(const std::shared_ptr<ThumbnailItemView>& item) {
    // This also covers a null item when nothing is selected. Otherwise the selection changes
    // before the delegate is called, so the delegate sees the new state.
    if (item == selectedItem()) {
        return;
    }
    selectItemView(item);
    if (!delegate_) {
        return;
    }
    if (item) {
        delegate_->thumbnailViewDidSelectItemAtIndex(*this, item->index());
    } else {
        delegate_->thumbnailViewDidDeslectItem(*this);
    }
}

void ThumbnailsView::selectItem(const std::shared_ptr<ThumbnailItemView>& item) {
    if (!item) {
        return;
    }
    selectItemView(item);
    scrollToIndexToVisible(item->index());
    // Unlike a click, this reports the cell even if it was already selected, as when Home is
    // pressed on the first cell.
    if (delegate_) {
        delegate_->thumbnailViewDidSelectItemAtIndex(*this, item->index());
    }
}

// Up and Down move by one index, not by one row, so in a grid of several columns they step to the
// neighbouring cell.
void ThumbnailsView::selectPreviousItem() {
    const long long p = selectionIndex();
    if (p > 0) {
        selectItem(itemAt(p - 1));
    }
}

void ThumbnailsView::selectNextItem() {
    const long long p = selectionIndex();
    // In an empty strip p is 0 and 1 < 0 fails, so nothing is selected; the last cell stops here
    // in the same way.
    if (p + 1 < static_cast<long long>(items_.size())) {
        selectItem(itemAt(p + 1));
    }
}

void ThumbnailsView::scrollToHome() {
    if (!items_.empty()) {
        selectItem(items_.front());
    }
}

void ThumbnailsView::scrollToEnd() {
    if (!items_.empty()) {
        selectItem(items_.back());
    }
}

// Look.

bool ThumbnailsView::drawsFocusedSelection() const {
    return hasFocus() && applicationActive_;
}

void ThumbnailsView::setApplicationActive(bool active) {
    applicationActive_ = active;
    // Application state affects just the selected cell's title, so no other cell needs repainting.
    if (const auto item = selectedItem()) {
        updateContentRect(item->frame());
    }
}

QColor ThumbnailsView::thumbnailSelectionColor() const {
    if (isDark(palette())) {
        return Qt::black;
    }
    // The components equal 229, 238 and 247 out of 255.
    return QColor::fromRgbF(0.8980392156862745F, 0.9333333333333333F, 0.9686274509803922F, 1.0F);
}

void ThumbnailsView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The whole widget, rows or not, is the strip's own background.
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on the painter works in content coordinates; the background above was filled in
    // widget coordinates and had to come first.
    painter.translate(0, -contentOffset_);
    const QRect area = event->rect();
    // The dirty rectangle is moved by the offset to find its cells: at offset 300, a widget area
    // from 0 to 50 looks up content 300 to 350.
    const qm::RectD dirty(area.x(), area.y() + contentOffset_, area.width(), area.height());
    for (const auto& item : itemsInRect(dirty)) {
        paintItem(painter, *item);
    }
}

void ThumbnailsView::paintItem(QPainter& painter, const ThumbnailItemView& item) const {
    painter.save();
    // The rest is drawn relative to the cell's corner, as the grid's constants expect; the outer
    // save and restore keep this shift and the font from leaking into the next cell.
    painter.translate(item.frame().minX(), item.frame().minY());
    const bool dark = isDark(palette());

    if (item.selected()) {
        QPainterPath backdrop;
        backdrop.addRoundedRect(toQt(grid::kImageSelectionFrame), grid::kImageSelectionRadius,
                                grid::kImageSelectionRadius);
        painter.fillPath(backdrop, thumbnailSelectionColor());
    }

    const QRectF imageArea = toQt(grid::kImageFrame);
    // The placeholder stands for an image that hasn't arrived. One that arrived null matches
    // neither branch and leaves the area blank.
    if (!item.hasImage()) {
        const QPixmap placeholder = qm::ImageLoader::shared().pixmap(
            "empty", imageArea.size().toSize(), devicePixelRatioF());
        painter.drawPixmap(imageArea.topLeft(), placeholder);
    } else if (!item.image().isNull()) {
        const QImage& image = item.image();
        const QRectF fitted = toQt(grid::fittedImageRect(image.width(), image.height()));
        const qm::AffineTransform& t = item.transform();
        painter.save();
        // Turns the image about the area's centre: the origin moves to (56, 56), the turn applies
        // there, and (-50, -50) brings back the area's own corner. A 200 × 400 page is fitted to
        // 50 × 100 at x = 25; a clockwise quarter turn then makes it cover x 6 to 106 and y 31 to
        // 81 of the cell.
        painter.translate(imageArea.center());
        // The final true combines the turn with the shifts made so far; replacing them would lose
        // the cell's position and the scroll offset.
        painter.setTransform(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty), true);
        painter.translate(-imageArea.width() / 2, -imageArea.height() / 2);
        // A one-point shadow around the page at half opacity.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 64));
        painter.drawRoundedRect(fitted.adjusted(-1, -1, 1, 1), 1, 1);
        painter.drawImage(fitted, image);
        painter.restore();
    }

    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    // A number 16 points wide gets a title 20 wide, and its highlight, 3 wider on each side, is
    // 26.
    const double textWidth = painter.fontMetrics().horizontalAdvance(item.title()) + 4;
    const QRectF title = toQt(grid::titleFrame(textWidth));
    QColor textColor = palette().color(QPalette::WindowText);
    if (item.selected()) {
        const bool focused = drawsFocusedSelection();
        QPainterPath highlight;
        highlight.addRoundedRect(toQt(grid::titleSelectionFrame(grid::titleFrame(textWidth))),
                                 grid::kTitleSelectionRadius, grid::kTitleSelectionRadius);
        const QColor secondary = dark ? QColor(0x5a, 0x5a, 0x5a) : QColor(0xdc, 0xdc, 0xdc);
        painter.fillPath(highlight, focused ? palette().color(QPalette::Active, QPalette::Highlight)
                                            : secondary);
        // White text goes with the palette's highlight colour; on the grey of an unfocused
        // selection the normal text colour stays.
        if (focused) {
            textColor = Qt::white;
        }
    }
    painter.setPen(textColor);
    painter.drawText(title, Qt::AlignCenter, item.title());
    painter.restore();
}

// Events.

void ThumbnailsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The number of columns depends on the width alone, so a change of height can skip the layout.
    if (event->oldSize().width() != width()) {
        updateLayout();
    } else {
        // A taller or shorter view shows other rows.
        if (ThumbnailsScrollView* area = scrollArea()) {
            area->contentHeightDidChange();
        }
        // Called explicitly because the scroll view starts a pass only if the offset changes,
        // while a taller strip can reveal rows at the same offset.
        enqueuUpdateItemInVisibleRect();
    }
}

void ThumbnailsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Passes made while the strip was hidden found no cells in view, so the first requests may
    // have to start here.
    enqueuUpdateItemInVisibleRect();
}

void ThumbnailsView::mousePressEvent(QMouseEvent* event) {
    // Any button gives the strip focus, but just the left one selects.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const qm::PointD at{event->position().x(), event->position().y() + contentOffset_};
    // The 1 × 1 rectangle can touch a cell next to the pointer, so contains() decides. A press in
    // a gap or margin leaves the selection as it is.
    for (const auto& item : itemsInRect({at.x, at.y, 1, 1})) {
        if (item->frame().contains(at)) {
            itemViewDidClicked(item);
            updateContentRect(item->frame());
            return;
        }
    }
}

void ThumbnailsView::wheelEvent(QWheelEvent* event) {
    // The scroll view scrolls; it sees the viewport's events.
    if (ThumbnailsScrollView* area = scrollArea()) {
        QCoreApplication::sendEvent(area->viewport(), event);
        return;
    }
    QWidget::wheelEvent(event);
}

void ThumbnailsView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            selectPreviousItem();
            break;
        case Qt::Key_Down:
            selectNextItem();
            break;
        case Qt::Key_Home:
            scrollToHome();
            break;
        case Qt::Key_End:
            scrollToEnd();
            break;
        default:
            // The base class ignores the event, which lets other keys travel on to the parent.
            QWidget::keyPressEvent(event);
    }
}

void ThumbnailsView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus changes the highlight and text colour of the selected cell's title, so its frame is
    // repainted here and in focusOutEvent.
    if (const auto item = selectedItem()) {
        updateContentRect(item->frame());
    }
}

void ThumbnailsView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (const auto item = selectedItem()) {
        updateContentRect(item->frame());
    }
}
