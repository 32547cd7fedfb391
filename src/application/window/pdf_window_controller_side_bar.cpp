// The window controller's side-bar relays: outline and thumbnail choices, the side bar's
// resizing and panes, and the inspector.
#include "application/window/pdf_window_controller.h"

#include <algorithm>
#include <any>

#include "application/inspector/inspector_formats.h"
#include "display/qm_pdf_document_wrapper.h"

// Toggles the one shared inspector. Visibility is asked of the class, not of this window, so an
// inspector filled from another window is closed here, and a second call fills it from this one.
void PDFWindowController::showHideInspector() {
    if (PDFInspectorWindowController::visible()) {
        PDFInspectorWindowController::instance().close();
        return;
    }
    loadInspector().showWindow();
}

// Refills every inspector field on each call, so nothing stays behind from the document shown
// before. Without a document the fields fall back to a null document's meta, 0 pages, an empty
// size and an empty version string.
PDFInspectorWindowController& PDFWindowController::loadInspector() {
    const qm::PdfDocument* const document =
        _documentWrapper ? _documentWrapper->document() : nullptr;
    PDFInspectorWindowController& inspector = PDFInspectorWindowController::instance();
    inspector.setPdfMeta(PDFMeta(document));
    inspector.setOriginalFile(_originalFile);
    const long long pages = document ? _documentWrapper->pages() : 0;
    // Negative counts become 0 before the cast; -1 cast directly would turn into the largest
    // 64-bit value.
    inspector.setPageNum(static_cast<std::uint64_t>(std::max(pages, 0LL)));
    const ImageFieldInteraction* const zoom = interaction();
    const std::uint64_t page = zoom ? zoom->currentPDFPage() : _currentPage;
    const std::shared_ptr<const qm::PageTable> table =
        document ? _documentWrapper->pageTable() : nullptr;
    // Page numbers start at 1 and table entries at 0, so page 3 reads entry 2. The check for page
    // 1 or more comes first because 0 - 1 would wrap around in unsigned arithmetic.
    const qm::PageGeometry* const geometry =
        table && page >= 1 ? table->at(static_cast<std::size_t>(page - 1)) : nullptr;
    inspector.setPageSize(geometry ? geometry->cropBox.size : qm::SizeD{});
    inspector.setPdfVersion(document ? qm::versionDescription(document->version()) : QString());
    return inspector;
}

void PDFWindowController::tableOfContentsViewDidSelect(const qm::Notification& notification) {
    const auto entry = notification.userInfo.find("page");
    if (entry == notification.userInfo.end()) {
        return;
    }
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a page
    // posted as a plain int is silently ignored.
    const long long* page = std::any_cast<long long>(&entry->second);
    ImageFieldInteraction* const zoom = interaction();
    if (page && zoom) {
        // The outline speaks 1-based pages; a row without a page gives -1, which shows nothing.
        zoom->showPage(*page - 1);
    }
}

void PDFWindowController::thumbnailViewItemDidSelect(const qm::Notification& notification) {
    const auto entry = notification.userInfo.find("index");
    if (entry == notification.userInfo.end()) {
        return;
    }
    const long long* index = std::any_cast<long long>(&entry->second);
    ImageFieldInteraction* const zoom = interaction();
    if (index && zoom) {
        // Unlike the outline's page, this index is passed on without subtracting 1. The window
        // update below runs even when nothing could be shown.
        zoom->showPage(*index);
    }
    setWindowNeedsUpdate();
}

// Has to run before the first resize notification of a drag, because the split view measures each
// delta from the position recorded here.
void PDFWindowController::sideHandleWillStartResize() {
    if (qm::RootSplitView* const split = rootSplitView()) {
        split->beginHandleDrag();
    }
}

void PDFWindowController::sideHandleDidResize(const qm::Notification& notification) {
    const auto entry = notification.userInfo.find("delta");
    qm::RootSplitView* const split = rootSplitView();
    if (entry == notification.userInfo.end() || !split) {
        return;
    }
    // The delta is the whole distance since the drag began, not the step since the last
    // notification, and it must be posted as a double to be accepted.
    if (const double* delta = std::any_cast<double>(&entry->second)) {
        split->dragHandleBy(*delta);
    }
}

void PDFWindowController::TOCViewDidShow() {
    _tableOfContentViewController->openRoot();
    // The root row opens the first time the outline shows, and only then.
    tocDidShowObserver_.reset();
}

void PDFWindowController::splitViewDidResizeSubviews() {
    if (_thumbnailsViewController) {
        _thumbnailsViewController->updateLayout();
    }
}

void PDFWindowController::showHideSideBar() {
    sideBarCommands_->showHideSideBar();
}

void PDFWindowController::showTableofContents() {
    sideBarCommands_->showTableofContents();
}

void PDFWindowController::showThumbnail() {
    sideBarCommands_->showThumbnail();
}

// Takes over the magnification the gesture ended at, so the recorded target agrees with what is on
// screen. Without a scroll view the old target stays.
void PDFWindowController::imageFieldViewDidEndLiveMagnify() {
    if (const qm::MagnifyingScrollView* const scroll = scrollView()) {
        _targetMagnification = scroll->magnification();
    }
    setWindowNeedsUpdate();
}
