/*
 * Maps a vertical scroll bar onto a strip that stays as large as the viewport. Strip changes,
 * layouts and resizes recompute the range, and the bar's value goes to the strip as its content
 * offset.
 */
#include "application/thumbnails/thumbnails_scroll_view.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

#include "application/thumbnails/thumbnails_view.h"

namespace {

// Matches the step of the platform's scroll areas.
constexpr int kSingleStep = 20;

}  // namespace

ThumbnailsScrollView::ThumbnailsScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    verticalScrollBar()->setSingleStep(kSingleStep);
}

void ThumbnailsScrollView::setStrip(std::unique_ptr<ThumbnailsView> strip) {
    if (strip_) {
        strip_->deleteLater();
        // Deletion waits for the event loop, so the old strip is hidden until then.
        strip_->hide();
    }
    strip_ = strip.release();
    if (!strip_) {
        return;
    }
    strip_->setParent(viewport());
    strip_->setGeometry(viewport()->rect());
    // setParent hides a widget, so it has to be shown again.
    strip_->show();
    contentHeightDidChange();
}

void ThumbnailsScrollView::contentHeightDidChange() {
    const double height = strip_ ? strip_->contentHeight() : 0.0;
    const double hidden = std::ceil(height) - viewport()->height();
    // Content 580 points high in a viewport of 400 gives a range of 0 to 180.
    const int maximum =
        hidden > 0 ? static_cast<int>(std::min(hidden, static_cast<double>(INT_MAX))) : 0;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    // Clamps the value, which scrolls the strip through scrollContentsBy.
    bar->setRange(0, maximum);
    if (strip_) {
        // scrollContentsBy runs only when the value changes; a new strip still needs the current
        // one.
        strip_->setContentOffset(bar->value());
    }
}

void ThumbnailsScrollView::ensureVisible(double y, double margin) {
    QScrollBar* bar = verticalScrollBar();
    const double top = bar->value();
    const double height = viewport()->height();
    if (y - margin < top) {
        bar->setValue(static_cast<int>(std::max(0.0, y - margin)));
    } else if (y > top + height - margin) {
        // With the bar at 0 and a height of 400, y = 363 and margin 68 exceed 332, so the value
        // becomes 31.
        bar->setValue(
            static_cast<int>(std::min(y - height + margin, static_cast<double>(bar->maximum()))));
    }
}

void ThumbnailsScrollView::resizeEvent(QResizeEvent* event) {
    // Resizes of the viewport come here.
    QAbstractScrollArea::resizeEvent(event);
    if (strip_) {
        strip_->setGeometry(viewport()->rect());
    }
    contentHeightDidChange();
}

void ThumbnailsScrollView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    if (strip_) {
        strip_->setContentOffset(verticalScrollBar()->value());
    }
}
