/*
 * Builds a document's window on first use, loads a PDF into it and keeps the page view, the
 * outline panel and the parser on the same document. setPDFDataProvider replaces the document
 * wrapper, then the outline, the zoom and the parse. From then on notifications drive it: a page
 * change updates the history and the outline selection, and a chosen outline row moves the page
 * view. Closing the window and destroying the controller both lead to windowWillClose, which does
 * its work once.
 */
#include "application/pdf_window_controller.h"

#include <QFile>
#include <QSplitter>

#include <any>
#include <optional>
#include <utility>

#include "application/preferences.h"
#include "display/qm_pdf_document_wrapper.h"

namespace {

// The oldest page makes room before the new one is added, so the length never passes kMaxHistory.
// The limit must be at least 1, or pop_front would run on an empty deque.
void pushBounded(std::deque<std::uint64_t>& history, std::uint64_t page) {
    if (history.size() >= PDFWindowController::kMaxHistory) {
        history.pop_front();
    }
    history.push_back(page);
}

}  // namespace

PDFWindowController::PDFWindowController(std::function<void()> onClose)
    : PDFWindowController(std::move(onClose), Environment{}) {}

PDFWindowController::PDFWindowController(std::function<void()> onClose, Environment environment)
    : onClose_(std::move(onClose)),
      environment_(std::move(environment)),
      // Not owning: the handle only lets the page view see whether the controller still lives.
      delegateHandle_(static_cast<ImageFieldViewDelegate*>(this), [](ImageFieldViewDelegate*) {}) {}

PDFWindowController::~PDFWindowController() {
    // The observers and the delegate handle go first, so that stopping the work below does not
    // report to a controller that is being destroyed.
    observers_.clear();
    delegateHandle_.reset();
    // A window destroyed without being closed stops its work in the same order.
    windowWillClose();
}

qm::NotificationCenter& PDFWindowController::center() const {
    // The outline panel is given this same center, so its posts and the observers here meet in one
    // place.
    return environment_.center ? *environment_.center : qm::NotificationCenter::defaultCenter();
}

qm::PdfWindow& PDFWindowController::window() {
    // window_ has to be set before windowDidLoad runs, since that takes the views it observes from
    // it.
    if (!window_) {
        loadWindow();
        windowDidLoad();
    }
    return *window_;
}

void PDFWindowController::showWindow() {
    qm::PdfWindow& shown = window();
    shown.show();
    shown.raise();
    shown.activateWindow();
}

void PDFWindowController::loadWindow() {
    window_ = std::make_unique<qm::PdfWindow>(
        [this] {
            // The work stops before onClose_ runs, so the owner hears of the close when the
            // shutdown is already done.
            windowWillClose();
            if (onClose_) {
                onClose_();
            }
        },
        environment_.executor, environment_.center);
    window_->imageFieldView()->setDelegate(delegateHandle_);
    // The outline panel; the side bar that shows it comes later.
    _tableOfContentViewController = std::make_unique<TableOfContentsViewController>(center());
}

void PDFWindowController::windowDidLoad() {
    // Both observers name their sender, this window's page view and this controller's own outline
    // panel, because several controllers can share one center.
    observers_.push_back(
        center().addObserver(kImageFieldViewCurrentPageDidChange, window_->imageFieldView(),
                             [this](const qm::Notification&) { currentPageDidChange(); }));
    observers_.push_back(center().addObserver("TableOfContentsViewItemDidSelect",
                                              _tableOfContentViewController.get(),
                                              [this](const qm::Notification& notification) {
                                                  tableOfContentsViewDidSelect(notification);
                                              }));
    // The window is the context object, so Qt drops this connection when the window is destroyed.
    QObject::connect(window_->scrollView(), &qm::MagnifyingScrollView::liveMagnifyEnded,
                     window_.get(), [this] { imageFieldViewDidEndLiveMagnify(); });
}

void PDFWindowController::setOriginalFile(OriginalFile file) {
    // setPDFDataProvider reads this name for the outline's root row. A file set after it changes
    // the window title but not the outline.
    _originalFile = std::move(file);
    window().setWindowTitle(QFile::decodeName(QByteArray::fromStdString(_originalFile->name())));
}

void PDFWindowController::setPDFDataProvider(std::shared_ptr<const qm::DataProvider> provider) {
    // Called for its effect: the accessors below give null until the window has been built.
    window();
    ImageFieldView* const view = imageFieldView();
    qm::MagnifyingScrollView* const scroll = scrollView();
    if (!view || !scroll || !provider) {
        return;
    }
    // Whatever an earlier document left running stops before its wrapper goes.
    if (_documentWrapper) {
        _documentWrapper->stopAllOperations();
    }
    window_->layOutContent();
    _documentWrapper = std::make_shared<QMPDFDocumentWrapper>(std::move(provider));
    view->loadDocument(_documentWrapper);
    // With a document the page view takes the keyboard, so keys page at once.
    if (ImageFieldInteraction* interaction = window_->interaction()) {
        interaction->syncFocusPolicy();
    }
    view->setFocus();
    _targetMagnification = scroll->magnification();
    reloadGap();
    // Pages count from 1 here. A later report of page 1 is then no change and leaves no history
    // entry.
    _currentPage = 1;
    _showingPage = 1;

    m_destination_builder.reset();
    qm::PdfDocument* const document = _documentWrapper->document();
    if (document) {
        m_destination_builder = std::make_unique<pdf::destination_builder>(*document);
    }
    // The panel gets a root row in every case: without a document, or without a root from the
    // builder, an empty item takes its place and still receives the root info.
    outlineRoot_ = m_destination_builder && m_destination_builder->root()
                       ? m_destination_builder->root()
                       : std::make_shared<TableOfContentsItem>();
    outlineRoot_->setRootInfo(document ? document->info() : QPDFObjectHandle::newNull(),
                              _originalFile ? std::optional(_originalFile->name()) : std::nullopt);
    _tableOfContentViewController->setItems({outlineRoot_});

    applyInitialZoom();

    // Each document gets its own generator, so pdfParsePage answers from the current document and
    // not from the one before it.
    if (_pdfParseDocumentGenerator) {
        _pdfParseDocumentGenerator->stopParse();
    }
    _pdfParseDocumentGenerator = std::make_unique<PDFParseDocumentGenerator>();
    _pdfParseDocumentGenerator->parseDocument(_documentWrapper->provider(),
                                              PDFParseTargetText | PDFParseTargetImage);
}

void PDFWindowController::applyInitialZoom() {
    ImageFieldInteraction* const zoom = interaction();
    if (!zoom) {
        return;
    }
    // A document that asks to be fitted overrides the stored ratio, and so does any stored kind
    // but 0. The wrapper is used without a check, so this may run only after setPDFDataProvider
    // has set it.
    if (_documentWrapper->needsFitToWindow() || Preferences::initialZoomKind() != 0) {
        _targetMagnification = zoom->magnifyToFit();
        return;
    }
    // The preference is in percent: 150 gives a magnification of 1.5.
    const double magnification = Preferences::initialZoomRatio() / 100.0;
    _targetMagnification = magnification;
    // About the top-left of what is shown: the document opens at its start (with the margin
    // above the first page of a continuous layout) at any ratio.
    const ImageFieldView* const view = imageFieldView();
    const std::optional<qm::PointD> topLeft =
        view && view->host() ? std::optional(view->host()->visibleRect().origin) : std::nullopt;
    zoom->beginMagnification(magnification, topLeft);
}

std::shared_ptr<const qm::DataProvider> PDFWindowController::dataProvider() const {
    return _documentWrapper ? _documentWrapper->provider() : nullptr;
}

void PDFWindowController::windowWillClose() {
    // The close callback and the destructor both come here, so for a window that was closed first
    // the second call has to do nothing.
    if (closed_) {
        return;
    }
    closed_ = true;
    if (_documentWrapper) {
        _documentWrapper->stopAllOperations();
    }
    if (_pdfParseDocumentGenerator) {
        _pdfParseDocumentGenerator->stopParse();
    }
    // The content goes last, once the document's operations and the parse have been told to stop.
    if (window_) {
        window_->releaseContent();
    }
}

std::shared_ptr<PDFParseDocument> PDFWindowController::pdfParseDocument() {
    return _pdfParseDocumentGenerator ? _pdfParseDocumentGenerator->pdfParseDocument() : nullptr;
}

PDFParsePageRef PDFWindowController::pdfParsePage(std::uint64_t number) const {
    // Until a document has been set there is no generator, and callers get an empty reference.
    return _pdfParseDocumentGenerator ? _pdfParseDocumentGenerator->pdfParsePage(number)
                                      : PDFParsePageRef{};
}

void PDFWindowController::reloadGap() {
    // Without a window there is nothing to update; setPDFDataProvider calls this again and reads
    // the preference then.
    if (ImageFieldView* const view = imageFieldView()) {
        view->setGap(static_cast<double>(Preferences::gapBetweenPage()));
        view->reflect();
    }
}

void PDFWindowController::reloadPreferences() {
    reloadGap();
}

std::map<long long, int> PDFWindowController::pageRotations() const {
    const ImageFieldView* const view = imageFieldView();
    return view ? view->pageRotations() : std::map<long long, int>{};
}

std::shared_ptr<const std::vector<LinkAnnotation>> PDFWindowController::anntationsForPage(
    const QPDFObjectHandle& page) {
    if (!m_destination_builder) {
        return nullptr;
    }
    std::optional<std::vector<LinkAnnotation>> links =
        m_destination_builder->annotations_for_page(page);
    // Null means that the builder gave no answer. A page with an empty list of links gives a
    // non-null, empty vector instead.
    if (!links) {
        return nullptr;
    }
    return std::make_shared<const std::vector<LinkAnnotation>>(std::move(*links));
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
    // A repeated report of the same page must not add to the history or clear the forward list.
    if (page == _currentPage) {
        return;
    }
    if (_shouldTouchHistory) {
        // The page being left is stored, not the new one: going from 3 to 8 pushes 3. The forward
        // pages no longer follow from here, so they are dropped. With _shouldTouchHistory false,
        // both lists stay as they are.
        pushBackHistory(_currentPage);
        m_forward_history.clear();
    }
    _currentPage = page;
    _showingPage = page;
    // The thumbnail strip, once the window has one, scrolls to the page here.
    _tableOfContentViewController->moveToPage(static_cast<long long>(page),
                                              static_cast<long long>(view->secondPDFPage()));
}

void PDFWindowController::tableOfContentsViewDidSelect(const qm::Notification& notification) {
    const auto entry = notification.userInfo.find("page");
    if (entry == notification.userInfo.end()) {
        return;
    }
    // The pointer form of any_cast gives null instead of throwing when the value is not exactly a
    // long long, and the notification is then ignored.
    const long long* page = std::any_cast<long long>(&entry->second);
    ImageFieldInteraction* const zoom = interaction();
    if (page && zoom) {
        // The outline speaks 1-based pages; a row without a page gives -1, which shows nothing.
        zoom->showPage(*page - 1);
    }
}

void PDFWindowController::imageFieldViewDidEndLiveMagnify() {
    if (const qm::MagnifyingScrollView* const scroll = scrollView()) {
        // The scale the user ended at replaces the target that the initial zoom had set.
        _targetMagnification = scroll->magnification();
    }
}

// Unlike window(), this and the accessors below do not build the window, so callers have to expect
// null.
ImageFieldView* PDFWindowController::imageFieldView() const {
    return window_ ? window_->imageFieldView() : nullptr;
}

ImageFieldInteraction* PDFWindowController::interaction() const {
    return window_ ? window_->interaction() : nullptr;
}

qm::MagnifyingScrollView* PDFWindowController::scrollView() const {
    return window_ ? window_->scrollView() : nullptr;
}

QSplitter* PDFWindowController::rootSplitView() const {
    return window_ ? window_->rootSplitView() : nullptr;
}
