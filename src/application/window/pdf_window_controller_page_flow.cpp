// The window controller's page flow: moving between pages, the back and forward history, and
// the toolbar segments that drive them.
#include "application/window/pdf_window_controller.h"

#include <QLineEdit>

#include <algorithm>
#include <deque>

#include "application/window/page_jump.h"
#include "display/qm_pdf_document_wrapper.h"

namespace {

// Page moves and the history meet in currentPageDidChange: a command only asks the view to move,
// and _currentPage keeps the page being left until the view reports the new one. The two histories
// are stacks with the newest page at the back, and going back or forward carries a page from one
// to the other with history recording switched off. A full stack drops its oldest page, so a 101st
// push loses the first. Toolbar segments go through perform, which ignores disabled commands.
void pushBounded(std::deque<std::uint64_t>& history, std::uint64_t page) {
    if (history.size() >= PDFWindowController::kMaxHistory) {
        history.pop_front();
    }
    history.push_back(page);
}

}  // namespace

// This and the seven answers below each take a fresh windowState(), so nothing is cached here that
// could go stale between validation passes.
bool PDFWindowController::canGoBack() const {
    return qm::canGoBack(windowState());
}

bool PDFWindowController::canGoForward() const {
    return qm::canGoForward(windowState());
}

bool PDFWindowController::canEnlarge() const {
    return qm::canEnlarge(windowState());
}

bool PDFWindowController::canShrink() const {
    return qm::canShrink(windowState());
}

bool PDFWindowController::isActualScale() const {
    return qm::isActualScale(windowState());
}

bool PDFWindowController::canRotate() const {
    return qm::canRotate(windowState());
}

bool PDFWindowController::canMoveToPrevious() const {
    return qm::canGoToPrevious(windowState());
}

bool PDFWindowController::canMoveToNext() const {
    return qm::canGoToNext(windowState());
}

void PDFWindowController::goToNextPage() {
    if (ImageFieldInteraction* const zoom = interaction()) {
        zoom->moveToNextPage();
    }
}

void PDFWindowController::goToPreviousPage() {
    if (ImageFieldInteraction* const zoom = interaction()) {
        zoom->moveToPreviousPage();
    }
}

void PDFWindowController::goBackHistory() {
    ImageFieldInteraction* const zoom = interaction();
    if (m_back_history.empty() || !zoom) {
        return;
    }
    // Pushed while _currentPage is still the page being left. With back [1, 4] and current page 9,
    // forward gains 9, page 4 is shown and back becomes [1].
    pushForwardHistory(_currentPage);
    const std::uint64_t page = m_back_history.back();
    m_back_history.pop_back();
    // Without this, currentPageDidChange would push the page being left onto the back history and
    // clear the forward history, losing the entry just added.
    setShouldTouchHistory(false);
    // The history counts pages from 1, showPage from 0.
    zoom->showPage(static_cast<long long>(page) - 1);
    setShouldTouchHistory(true);
}

void PDFWindowController::goForwardHistory() {
    ImageFieldInteraction* const zoom = interaction();
    if (m_forward_history.empty() || !zoom) {
        return;
    }
    pushBackHistory(_currentPage);
    const std::uint64_t page = m_forward_history.back();
    m_forward_history.pop_back();
    setShouldTouchHistory(false);
    zoom->showPage(static_cast<long long>(page) - 1);
    setShouldTouchHistory(true);
}

void PDFWindowController::handleBackForwardSegment(int segment) {
    if (segment == 0) {
        perform(qm::WindowAction::goBackHistory);
    } else if (segment == 1) {
        perform(qm::WindowAction::goForwardHistory);
    }
}

void PDFWindowController::handleMoveOnePageSegment(int segment) {
    if (segment == 0) {
        perform(qm::WindowAction::goToPreviousPage);
    } else if (segment == 1) {
        perform(qm::WindowAction::goToNextPage);
    }
}

void PDFWindowController::handleZoomSegment(int segment) {
    if (segment == 0) {
        perform(qm::WindowAction::zoomOut);
    } else if (segment == 1) {
        perform(qm::WindowAction::zoomIn);
    }
}

void PDFWindowController::handleZoomSegmentWithActualSize(int segment) {
    constexpr qm::WindowAction actions[] = {
        qm::WindowAction::zoomOut, qm::WindowAction::zoomToActualSize, qm::WindowAction::zoomIn};
    // The bounds check comes before the array lookup, as the segment number is used directly as
    // the index.
    if (segment >= 0 && segment < 3) {
        perform(actions[segment]);
    }
}

void PDFWindowController::setShowingPage(std::uint64_t page) {
    _showingPage = page;
    if (window_) {
        // Only a number being typed is left alone.
        if (QLineEdit* const field = window_->toolbar().pageNumberField();
            field && !(field->hasFocus() && field->isModified())) {
            // pages() is signed, so a negative count is raised to 0 before the cast, which would
            // otherwise turn it into a huge number.
            const long long pages = _documentWrapper ? _documentWrapper->pages() : 0;
            field->setText(
                qm::pageFieldText(page, static_cast<std::uint64_t>(std::max(0LL, pages))));
        }
    }
}

void PDFWindowController::pushBackHistory(std::uint64_t page) {
    pushBounded(m_back_history, page);
}

void PDFWindowController::pushForwardHistory(std::uint64_t page) {
    pushBounded(m_forward_history, page);
}

void PDFWindowController::currentPageDidChange() {
    const ImageFieldInteraction* const zoom = interaction();
    const ImageFieldView* const view = imageFieldView();
    if (!zoom || !view) {
        return;
    }
    const std::uint64_t page = zoom->currentPDFPage();
    // A repeated report of the same page must not add a duplicate entry or clear the forward
    // history.
    if (page == _currentPage) {
        return;
    }
    if (_shouldTouchHistory) {
        pushBackHistory(_currentPage);
        // Moving to a page by other means starts a new branch, so the old forward pages no longer
        // apply.
        m_forward_history.clear();
    }
    _currentPage = page;
    setShowingPage(page);
    _thumbnailsViewController->scrollToPage(static_cast<long long>(page));
    _tableOfContentViewController->moveToPage(static_cast<long long>(page),
                                              static_cast<long long>(view->secondPDFPage()));
    setWindowNeedsUpdate();
}
