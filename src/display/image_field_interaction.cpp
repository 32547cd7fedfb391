/*
 * Turns keys, wheel turns, mouse events and scroll view signals into page changes, scrolling, zoom
 * and followed links for one page view. It filters the view's events; keys and wheel turns become
 * a NavigationAction, worked out from navigationState() and carried out by apply(). The two
 * layouts take different paths: paged layout swaps the shown page through showPageAt(), while
 * continuous layout scrolls along the column and derives the current page from what is visible.
 * The drag state and the last pointer position are shared by the mouse handlers and the cursor
 * updates.
 */
#include "display/image_field_interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

#include "display/link_policy.h"
#include "display/page_navigation.h"
#include "display/reveal_rect.h"
#include "display/zoom_fit.h"

namespace {

void openThroughSystem(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

}  // namespace

ImageFieldInteraction::ImageFieldInteraction(ImageFieldView& view,
                                             qm::MagnifyingScrollView& scrollView,
                                             AddressOpener opener)
    : view_(&view), scrollView_(&scrollView) {
    setAddressOpener(std::move(opener));
    view.installEventFilter(this);
    // Without tracking, moves arrive only while a button is down, and the pointing hand would not
    // follow the pointer over links.
    view.setMouseTracking(true);
    syncFocusPolicy();
    view.setLayoutPassHandler([this] {
        syncScroller();
        if (view_ && view_->fitToWindow()) {
            magnifyToFit();
        }
    });
    // Links become active as their page's image arrives, even under a pointer held still.
    view.setShownPagesHandler([this] { refreshLinkCursor(); });

    // Scrolls and resizes made by the view's own layout pass are not the user's.
    connect(&scrollView, &qm::MagnifyingScrollView::frameChanged, this, [this] {
        if (view_ && view_->pdfWrapper() && view_->fitToWindow() && !view_->isReflecting()) {
            magnifyToFit();
        }
    });
    connect(&scrollView, &qm::MagnifyingScrollView::boundsChanged, this, [this] {
        // Paged layout does not derive its page from scrolling, and during an animated zoom the
        // check waits for magnificationDidEnd().
        if (view_ && view_->pdfWrapper() && view_->layoutMode() == ImageFieldLayoutModeContinuous &&
            !view_->magnifing() && !view_->isReflecting()) {
            checkCurrentPage();
        }
    });
    connect(&scrollView, &qm::MagnifyingScrollView::liveMagnifyStarted, this, [this] {
        if (view_) {
            // A live zoom ends fit-to-window; left on, the next layout pass or frame change would
            // fit the magnification again and undo the user's zoom.
            view_->setFitToWindow(false);
            syncScroller();
        }
    });
    connect(&scrollView, &qm::MagnifyingScrollView::liveMagnifyEnded, this, [this] {
        if (view_ && view_->layoutMode() == ImageFieldLayoutModeContinuous) {
            checkCurrentPage();
        }
    });
    connect(&scrollView, &qm::MagnifyingScrollView::liveResizeEnded, this, [this] {
        if (view_ && view_->fitToWindow()) {
            view_->setNeedsForceUpdate(true);
            view_->update();
        }
    });
}

ImageFieldInteraction::~ImageFieldInteraction() {
    // Both handlers capture this, so they are taken out before it goes. The signal connections
    // need no such step, since Qt drops them along with their receiver.
    if (view_) {
        view_->setLayoutPassHandler({});
        view_->setShownPagesHandler({});
    }
}

// Navigation.

qm::SpreadShape ImageFieldInteraction::shape() const {
    const pdf::pdf_field_layout* layout = view_ ? view_->layout() : nullptr;
    if (!layout || !view_->pdfWrapper()) {
        return {};
    }
    // Counts pages, not spreads; the zero-based page indexes in this class are checked against it.
    return {static_cast<long long>(layout->pages.size()), layout->two_page, layout->has_cover};
}

qm::NavigationState ImageFieldInteraction::navigationState() const {
    qm::NavigationState state;
    if (!view_) {
        return state;
    }
    state.continuous = view_->layoutMode() == ImageFieldLayoutModeContinuous;
    state.fitToWindow = view_->fitToWindow();
    state.currentPage = view_->currentPage();
    state.shape = shape();
    if (view_->host()) {
        state.visible = view_->host()->visibleRect();
    }
    state.field = {0, 0, view_->frameSize().width, view_->frameSize().height};
    return state;
}

void ImageFieldInteraction::apply(const qm::NavigationAction& action) {
    switch (action.kind) {
        case qm::NavigationAction::Kind::None:
            return;
        case qm::NavigationAction::Kind::ScrollBy:
            scrollViewBy(action.delta);
            return;
        case qm::NavigationAction::Kind::ShowPage:
            // In continuous layout toTop plays no part, because showPage() scrolls to the top of
            // the page. Paged layout honours it, so an action can also land at the bottom of a
            // page.
            if (view_ && view_->layoutMode() == ImageFieldLayoutModeContinuous) {
                showPage(action.page);
            } else {
                showPageAt(action.page, action.toTop);
            }
            return;
    }
}

void ImageFieldInteraction::showPage(long long page) {
    if (!view_) {
        return;
    }
    // pageToShow() settles the target from the page asked for, the current page and the shape;
    // without an answer the view stays where it is.
    const std::optional<long long> target = qm::pageToShow(page, view_->currentPage(), shape());
    if (!target) {
        return;
    }
    if (view_->layoutMode() != ImageFieldLayoutModeContinuous) {
        showPageAt(*target, true);
    } else {
        scrollToTopOf(*target);
    }
}

void ImageFieldInteraction::moveToNextPage() {
    const qm::NavigationState state = navigationState();
    // Continuous layout scrolls without asking canMoveToNextPage(), since scrollToTopOf() itself
    // turns down a page outside the document.
    if (state.continuous) {
        scrollToTopOf(qm::nextPageOf(state.currentPage, state.shape));
    } else if (qm::canMoveToNextPage(state.currentPage, state.shape)) {
        showPageAt(qm::nextPageOf(state.currentPage, state.shape), true);
    }
}

void ImageFieldInteraction::moveToPreviousPage() {
    const qm::NavigationState state = navigationState();
    if (state.continuous) {
        scrollToTopOf(qm::previousPageOf(state.currentPage, state.shape));
    } else if (qm::canMoveToPreviousPage(state.currentPage, state.shape)) {
        showPageAt(qm::previousPageOf(state.currentPage, state.shape), true);
    }
}

void ImageFieldInteraction::scrollToTopOf(long long page) {
    if (!view_ || !view_->layout() || page < 0 || page >= shape().count) {
        return;
    }
    const qm::RectD frame =
        pdf::frame_at_scale(view_->layout()->pages[static_cast<std::size_t>(page)], 1.0);
    const qm::RectD visible = view_->host() ? view_->host()->visibleRect() : qm::RectD{};
    // The move is relative to the present top: a page starting at 900 with the visible top at 250
    // scrolls by 650, and the horizontal position is kept.
    scrollViewBy({0, frame.minY() - visible.minY()});
}

unsigned long long ImageFieldInteraction::currentPDFPage() const {
    // One-based, so page index 0 gives 1; a result of 0 means there is no view.
    return view_ ? static_cast<unsigned long long>(view_->currentPage() + 1) : 0;
}

void ImageFieldInteraction::showPageAt(long long page, bool toTop) {
    if (!view_ || !scrollView_ || page < 0 || page >= shape().count) {
        return;
    }
    // The page changes first, because the clip bounds and frame size read below must be those of
    // the new page's layout.
    view_->moveToPage(page);
    const qm::RectD bounds = scrollView_->clipBounds();
    // The bottom position is the view's height less the clip's, so 1000 and 400 give 600. A page
    // shorter than the pane gives a negative y, which constrainBoundsRect() then settles.
    const double y = toTop ? 0.0 : view_->frameSize().height - bounds.height();
    const qm::RectD constrained =
        scrollView_->constrainBoundsRect({bounds.minX(), y, bounds.width(), bounds.height()});
    // The horizontal position is the one the re-layout left.
    scrollView_->scrollToPoint(constrained.origin);
}

void ImageFieldInteraction::scrollPageRectToVisible(long long page, const qm::RectD& rectInBox) {
    const pdf::pdf_field_layout* const layout = view_ ? view_->layout() : nullptr;
    if (!layout || !view_->host() || page < 0) {
        return;
    }
    const auto index = static_cast<std::size_t>(page);
    const pdf::pdf_page_info* record = nullptr;
    // Continuous layout looks the page up in the whole column. Paged layout accepts only the one
    // or two pages on show, so a rectangle on another page scrolls nothing.
    if (view_->layoutMode() == ImageFieldLayoutModeContinuous) {
        if (index < layout->pages.size()) {
            record = &layout->pages[index];
        }
    } else if (layout->first.index == index && index < layout->pages.size()) {
        record = &layout->first;
    } else if (layout->has_second && layout->second.index == index) {
        record = &layout->second;
    }
    if (!record) {
        return;
    }
    const qm::RectD target = qm::boxRectInView(rectInBox, *record);
    if (const std::optional<qm::PointD> origin =
            qm::originRevealing(target, view_->host()->visibleRect())) {
        view_->host()->scrollToPoint(*origin);
    }
}

void ImageFieldInteraction::scrollViewBy(qm::PointD delta) {
    if (!view_ || !view_->host()) {
        return;
    }
    const qm::RectD visible = view_->host()->visibleRect();
    view_->host()->scrollToPoint({visible.minX() + delta.x, visible.minY() + delta.y});
}

void ImageFieldInteraction::checkCurrentPage() {
    if (!view_ || !view_->layout() || !view_->host()) {
        return;
    }
    const qm::RectD visible = view_->host()->visibleRect();
    // The page is chosen by the centre of the visible area, not its top edge; when none is found
    // the current page stays.
    const std::optional<long long> page = qm::pageNearestToCenter(
        {visible.midX(), visible.midY()}, view_->layout()->pages, view_->visibleRange(), shape());
    if (page) {
        view_->updateCurrentPage(*page);
    }
}

bool ImageFieldInteraction::acceptsFirstResponder() const {
    return view_ && view_->pdfWrapper() != nullptr;
}

void ImageFieldInteraction::syncFocusPolicy() {
    if (view_) {
        view_->setFocusPolicy(acceptsFirstResponder() ? Qt::StrongFocus : Qt::NoFocus);
    }
}

// Zoom.

void ImageFieldInteraction::beginMagnification(double magnification,
                                               std::optional<qm::PointD> anchor) {
    if (!view_ || !scrollView_) {
        return;
    }
    const std::optional<double> kept = qm::keptMagnification(magnification);
    // Leaving before the flag below is raised matters: with no animation to end,
    // magnificationDidEnd() would not be called from here to lower it again.
    if (!kept) {
        return;
    }
    view_->setMagnifing(true);
    const qm::RectD visible = view_->host() ? view_->host()->visibleRect() : qm::RectD{};
    // The animation may finish after this object has gone, so its callback holds a guarded pointer
    // and not a bare this.
    const QPointer<ImageFieldInteraction> self(this);
    const qm::PointD about = anchor.value_or(qm::PointD{visible.midX(), visible.midY()});
    scrollView_->animateMagnification(*kept, about, [self] {
        if (self) {
            self->magnificationDidEnd();
        }
    });
}

void ImageFieldInteraction::magnificationDidEnd() {
    if (!view_) {
        return;
    }
    view_->setMagnifing(false);
    // Refreshes the visible range in continuous mode and asks for images at the new size.
    view_->magnificationDidEnd();
    // This comes after the view's own magnificationDidEnd(), because checkCurrentPage() searches
    // within the visible range refreshed there.
    if (view_->layoutMode() == ImageFieldLayoutModeContinuous) {
        checkCurrentPage();
    }
}

double ImageFieldInteraction::calculateScrollViewMagnificationToFit() const {
    if (!view_ || !scrollView_) {
        return 0;
    }
    // Measures the clip area as it stands now, unlike magnifyToFit(), which allows for the
    // scrollers the fit will leave. A result of 0 means there is nothing to fit.
    return qm::fitMagnification(false, view_->frameSize(), scrollView_->clipFrameSize())
        .value_or(0);
}

double ImageFieldInteraction::magnifyToFit() {
    if (!view_ || !scrollView_) {
        return 0;
    }
    const bool continuous = view_->layoutMode() == ImageFieldLayoutModeContinuous;
    // The column's width is measured against the pane as the scrollers will leave it after
    // the fit, not as they stand before it.
    const std::optional<double> fit =
        continuous ? qm::continuousFitMagnification(view_->frameSize(),
                                                    scrollView_->unobstructedClipFrameSize(),
                                                    scrollView_->verticalScrollerWidth())
                   : qm::fitMagnification(false, view_->frameSize(),
                                          scrollView_->unobstructedClipFrameSize());
    if (!fit) {
        // Nothing to fit: the magnification stays.
        return scrollView_->magnification();
    }
    // In paged layout the value of `fit` only tells that there is something to fit; the scroll
    // view works out the magnification itself. Continuous layout applies `fit` directly.
    if (!continuous) {
        scrollView_->magnifyToFitDocument();
    } else {
        const qm::RectD visible = view_->host() ? view_->host()->visibleRect() : qm::RectD{};
        // The top-left of what is shown stays in place, so the reading position holds.
        scrollView_->setMagnification(*fit, {visible.minX(), visible.minY()});
        view_->update();
    }
    return scrollView_->magnification();
}

void ImageFieldInteraction::syncScroller() {
    if (!view_ || !scrollView_) {
        return;
    }
    const qm::ScrollerPolicy policy = qm::scrollersFor(
        view_->fitToWindow(), view_->layoutMode() == ImageFieldLayoutModeContinuous);
    scrollView_->setHasHorizontalScroller(policy.horizontal);
    scrollView_->setHasVerticalScroller(policy.vertical);
}

// Pointer modes and links.

void ImageFieldInteraction::setAddressOpener(AddressOpener opener) {
    // A missing opener is replaced by the system's, so opener_ is set from construction on and
    // handleLink() can call it without a check.
    opener_ = opener ? std::move(opener) : AddressOpener(openThroughSystem);
}

void ImageFieldInteraction::setDragMode(bool on) {
    // Setting the mode it already has leaves a drag in progress alone; a real change ends the
    // drag.
    if (dragMode_ == on) {
        return;
    }
    dragMode_ = on;
    dragging_ = false;
    // With the hand forgotten, updateLinkCursor() sets it afresh over a link once drag mode is
    // off; while the mode is on, that method leaves the cursor alone.
    pointingHand_ = false;
    if (scrollView_) {
        scrollView_->setDocumentCursor(on ? std::optional<QCursor>(Qt::OpenHandCursor)
                                          : std::nullopt);
    }
}

bool ImageFieldInteraction::canDragMove() const {
    return scrollView_ &&
           (scrollView_->hasHorizontalScroller() || scrollView_->hasVerticalScroller());
}

// Decides whether a link leads anywhere, for the cursor as well as for the click, so that the two
// agree. An address must parse as a URL in strict mode, and a page must lie below the page count:
// in a document of 10 pages, index 9 passes and 10 does not.
qm::LinkTarget ImageFieldInteraction::followTarget(const LinkAnnotation& link) const {
    qm::LinkTarget target = qm::linkTarget(link);
    switch (target.kind) {
        case qm::LinkTarget::Kind::OpenAddress:
            if (!QUrl(QString::fromStdString(target.address), QUrl::StrictMode).isValid()) {
                return {};
            }
            return target;
        case qm::LinkTarget::Kind::ShowPage:
            if (target.page >= shape().count) {
                return {};
            }
            return target;
        case qm::LinkTarget::Kind::None:
            return {};
    }
    return {};
}

void ImageFieldInteraction::handleLink(const LinkAnnotation& link) {
    const qm::LinkTarget target = followTarget(link);
    switch (target.kind) {
        case qm::LinkTarget::Kind::OpenAddress:
            opener_(QUrl(QString::fromStdString(target.address), QUrl::StrictMode));
            return;
        case qm::LinkTarget::Kind::ShowPage:
            showPage(target.page);
            return;
        case qm::LinkTarget::Kind::None:
            return;
    }
}

// Collects the links of the shown pages that cross the pointer's height: viewPoint.y is both ends
// of the band. The horizontal position is left to linkAt().
std::vector<qm::PageLinks> ImageFieldInteraction::shownPageLinks(qm::PointD viewPoint) const {
    std::vector<qm::PageLinks> pages;
    if (!view_ || !view_->layout()) {
        return pages;
    }
    const auto& records = view_->layout()->pages;
    // In paint order, so that the last one is on top.
    for (const auto& shown : view_->shownPagesInBand(viewPoint.y, viewPoint.y)) {
        // A page with no record in the layout has no box to place its links by, so it is left out.
        if (shown.page < 0 || static_cast<std::size_t>(shown.page) >= records.size()) {
            continue;
        }
        pages.push_back({shown.layer->geometry(), records[static_cast<std::size_t>(shown.page)].box,
                         shown.handle->annots});
    }
    return pages;
}

std::optional<LinkAnnotation> ImageFieldInteraction::linkAtPoint(qm::PointD viewPoint) const {
    return qm::linkAt(viewPoint, shownPageLinks(viewPoint));
}

// Maps a widget position back into view coordinates by inverting the host's transform. Where that
// cannot be inverted, as with a scale of 0, the position is returned unchanged.
qm::PointD ImageFieldInteraction::toView(QPointF widgetPoint) const {
    if (!view_ || !view_->host()) {
        return {widgetPoint.x(), widgetPoint.y()};
    }
    bool invertible = false;
    const QTransform toView = view_->host()->viewToWidget().inverted(&invertible);
    if (!invertible) {
        return {widgetPoint.x(), widgetPoint.y()};
    }
    const QPointF p = toView.map(widgetPoint);
    return {p.x(), p.y()};
}

void ImageFieldInteraction::updateLinkCursor(qm::PointD viewPoint) {
    if (!view_ || dragMode_) {
        return;
    }
    const std::optional<LinkAnnotation> link = linkAtPoint(viewPoint);
    const bool overLink =
        link.has_value() && followTarget(*link).kind != qm::LinkTarget::Kind::None;
    // The cursor is touched only when the pointer goes onto or off a link, not on each move within
    // or outside one.
    if (overLink == pointingHand_) {
        return;
    }
    pointingHand_ = overLink;
    if (overLink) {
        view_->setCursor(Qt::PointingHandCursor);
    } else if (scrollView_ && scrollView_->documentCursor()) {
        // Off a link, the scroll view's document cursor comes back if one is set; otherwise
        // unsetCursor() lets the view take its parent's cursor again.
        view_->setCursor(*scrollView_->documentCursor());
    } else {
        view_->unsetCursor();
    }
}

void ImageFieldInteraction::refreshLinkCursor() {
    // The position is kept in widget coordinates and mapped anew each time, so it stays right when
    // the document has scrolled or zoomed under a still pointer.
    if (pointer_) {
        updateLinkCursor(toView(*pointer_));
    }
}

// Events.

bool ImageFieldInteraction::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_.data()) {
        return QObject::eventFilter(watched, event);
    }
    // Returning true stops the event here; false lets the view handle it as well.
    switch (event->type()) {
        case QEvent::KeyPress:
            return keyPressed(static_cast<QKeyEvent*>(event));
        case QEvent::Wheel:
            return wheelTurned(static_cast<QWheelEvent*>(event));
        case QEvent::MouseButtonPress:
            return mousePressed(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return mouseMoved(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return mouseReleased(static_cast<QMouseEvent*>(event));
        case QEvent::Enter:
            pointer_ = static_cast<QEnterEvent*>(event)->position();
            refreshLinkCursor();
            return false;
        case QEvent::Leave:
            // Once the pointer is outside, arriving page images must no longer change the cursor.
            pointer_.reset();
            return false;
        default:
            return false;
    }
}

bool ImageFieldInteraction::keyPressed(QKeyEvent* event) {
    if (!acceptsFirstResponder()) {
        return false;
    }
    const std::optional<qm::NavigationKey> key = qm::navigationKeyFor(event->key());
    if (!key) {
        // Other keys go on up the chain.
        return false;
    }
    // The key is used up even when the action comes out as None, so it does not travel on to a
    // parent widget.
    apply(qm::keyAction(*key, navigationState()));
    event->accept();
    return true;
}

bool ImageFieldInteraction::wheelTurned(QWheelEvent* event) {
    // A turn with Ctrl held is not used for paging. ignore() marks the event as unhandled, so that
    // it can go on to the parent.
    if (!scrollView_ || !acceptsFirstResponder() || (event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return false;
    }
    // Both deltas are passed because some devices report pixel steps and others only angle steps;
    // wheelScrollLines() brings in the user's own setting.
    const double delta = qm::wheelLines({static_cast<double>(event->pixelDelta().x()),
                                         static_cast<double>(event->pixelDelta().y())},
                                        {static_cast<double>(event->angleDelta().x()),
                                         static_cast<double>(event->angleDelta().y())},
                                        QApplication::wheelScrollLines());
    const std::optional<qm::NavigationAction> action =
        qm::wheelAction(delta, scrollView_->hasVerticalScroller(), navigationState());
    if (!action) {
        // The scroll view scrolls as usual.
        event->ignore();
        return false;
    }
    apply(*action);
    event->accept();
    return true;
}

bool ImageFieldInteraction::mousePressed(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    // A document may have been set or removed since the policy was last synced, so it is brought
    // up to date before the view takes the focus.
    syncFocusPolicy();
    if (acceptsFirstResponder()) {
        view_->setFocus(Qt::MouseFocusReason);
    }
    if (dragMode_) {
        // In drag mode a press is used up even when there is nothing to drag, so it never follows
        // a link.
        if (!canDragMove() || !scrollView_) {
            return true;
        }
        dragging_ = true;
        clipBase_ = scrollView_->clipBounds().origin;
        // Global coordinates are needed because scrolling moves the view under the pointer, which
        // would shift positions measured within the view.
        dragStartPoint_ = event->globalPosition();
        scrollView_->setDocumentCursor(QCursor(Qt::ClosedHandCursor));
        return true;
    }
    if (const std::optional<LinkAnnotation> link = linkAtPoint(toView(event->position()))) {
        handleLink(*link);
        return true;
    }
    return false;
}

bool ImageFieldInteraction::mouseMoved(QMouseEvent* event) {
    // Recorded ahead of the drag check, so that refreshLinkCursor() finds the latest position even
    // when the move belonged to a drag.
    pointer_ = event->position();
    if (!dragging_) {
        updateLinkCursor(toView(event->position()));
        return false;
    }
    if (!scrollView_ || !view_ || !view_->host()) {
        return true;
    }
    // Measured from the press, not from the previous move: a pointer at 340 after a press at 300
    // gives 40 however many moves lay between, so rounding errors do not add up.
    const QPointF moved = event->globalPosition() - dragStartPoint_;
    qm::DragPan pan;
    pan.clipBase = clipBase_;
    pan.pointerDelta = {moved.x(), moved.y()};
    pan.magnification = scrollView_->magnification();
    pan.hasHorizontalScroller = scrollView_->hasHorizontalScroller();
    pan.hasVerticalScroller = scrollView_->hasVerticalScroller();
    pan.viewFrame = view_->frameSize();
    pan.visible = view_->host()->visibleRect();
    pan.clipBounds = scrollView_->clipBounds();
    scrollView_->scrollToPoint(qm::dragOrigin(pan));
    return true;
}

bool ImageFieldInteraction::mouseReleased(QMouseEvent* /*event*/) {
    if (!dragging_) {
        return false;
    }
    dragging_ = false;
    if (scrollView_) {
        // Drag mode is still on here, since a change of mode clears dragging_, so the open hand is
        // the cursor to go back to.
        scrollView_->setDocumentCursor(QCursor(Qt::OpenHandCursor));
    }
    return true;
}
