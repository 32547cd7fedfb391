#include "application/window/pdf_window_controller.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <any>
#include <chrono>
#include <optional>
#include <utility>

#include "application/inspector/inspector_formats.h"
#include "application/preferences/preferences.h"
#include "application/toolbar/toolbar_items.h"
#include "application/window/context_menus.h"
#include "application/window/menu_validation.h"
#include "display/qm_pdf_document_wrapper.h"

namespace {

// How long the analysis waits at most for the first page's image.
constexpr std::chrono::milliseconds kAnalysisHoldLimit{1000};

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
    observers_.clear();
    delegateHandle_.reset();
    // A window destroyed without being closed stops its work in the same order.
    windowWillClose();
}

qm::NotificationCenter& PDFWindowController::center() const {
    return environment_.center ? *environment_.center : qm::NotificationCenter::defaultCenter();
}

qm::PdfWindow& PDFWindowController::window() {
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
            windowWillClose();
            if (onClose_) {
                onClose_();
            }
        },
        environment_.executor, environment_.center);
    window_->imageFieldView()->setDelegate(delegateHandle_);
    _tableOfContentViewController = std::make_unique<TableOfContentsViewController>(center());
    _thumbnailsViewController =
        std::make_unique<ThumbnailsViewController>(center(), environment_.executor);
    SideContainerView* const side = window_->sideContainerView();
    side->setTOCView(_tableOfContentViewController->outlineView());
    side->setThumbnailView(_thumbnailsViewController->view());
    sideBarCommands_ = std::make_unique<qm::SideBarCommands>(window_->rootSplitView(), side,
                                                             _thumbnailsViewController.get(),
                                                             window_->toolbar().sidebarButton());
    window_->rootSplitView()->setSubviewsResizedHandler([this] { splitViewDidResizeSubviews(); });
    searchCommands_ = std::make_unique<qm::SearchCommands>(
        *this,
        environment_.executor ? environment_.executor
                              : std::make_shared<qm::QtMainThreadExecutor>(window_.get()),
        environment_.alerts);
    viewCommands_ = std::make_unique<qm::ViewCommands>(
        window_->imageFieldView(), window_->interaction(), window_->scrollView(),
        qm::ViewCommands::Hooks{[this](double m) { _targetMagnification = m; },
                                [this] { setWindowNeedsUpdate(); }});
    pageJumpCommands_ = std::make_unique<qm::PageJumpCommands>(
        window_.get(), window_->interaction(), window_->toolbar().pageNumberField(),
        qm::PageJumpCommands::Document{
            [this] { return _documentWrapper ? _documentWrapper->pages() : 0; },
            [this] { return _showingPage; },
            [this] {
                if (ImageFieldView* const view = window_->imageFieldView()) {
                    view->setFocus(Qt::OtherFocusReason);
                }
            }});

    installCommands();
    validation_ = std::make_unique<qm::WindowValidation>(
        window_.get(), qm::WindowValidation::Source{
                           [this] { return windowState(); },
                           [this](qm::WindowAction action) { return hasCommand(action); }});

    using A = qm::WindowAction;
    qm::DocumentToolbar& toolbar = window_->toolbar();
    validation_->addToolbarItem(
        std::make_unique<qm::BackAndForwardToolbarItem>(toolbar.backAndForward(), this));
    validation_->addToolbarItem(
        std::make_unique<qm::PreviousAndNextToolbarItem>(toolbar.previousAndNext(), this));
    validation_->addToolbarItem(std::make_unique<qm::ZoomToolbarItem>(toolbar.zoom(), this));
    validation_->addToolbarItem(
        std::make_unique<qm::RotationToolbarItem>(toolbar.rotateLeft(), this));
    validation_->addToolbarItem(
        std::make_unique<qm::RotationToolbarItem>(toolbar.rotateRight(), this));
    struct Binding {
        qm::SegmentedControl* control;
        int segment;
        A action;
    };
    const Binding bindings[] = {
        {toolbar.backAndForward(), 0, A::goBackHistory},
        {toolbar.backAndForward(), 1, A::goForwardHistory},
        {toolbar.previousAndNext(), 0, A::goToPreviousPage},
        {toolbar.previousAndNext(), 1, A::goToNextPage},
        {toolbar.zoom(), 0, A::zoomOut},
        {toolbar.zoom(), 1, A::zoomToActualSize},
        {toolbar.zoom(), 2, A::zoomIn},
        {toolbar.rotateLeft(), 0, A::rotateSelectedPagesToLeft},
        {toolbar.rotateRight(), 0, A::rotateSelectedPagesToRight},
        {toolbar.dragModeButton(), 0, A::toggleMouseMoveMode},
        {toolbar.inspectorButton(), 0, A::showHideInspector},
        {toolbar.sidebarButton(), 0, A::showHideSideBar},
    };
    for (const Binding& binding : bindings) {
        validation_->bindSegment(binding.control, binding.segment, binding.action);
    }
    toolbar.backAndForward()->setHandler(
        [this](int segment) { handleBackForwardSegment(segment); });
    toolbar.previousAndNext()->setHandler(
        [this](int segment) { handleMoveOnePageSegment(segment); });
    toolbar.zoom()->setHandler([this](int segment) { handleZoomSegmentWithActualSize(segment); });
    for (const auto& [control, action] :
         {std::pair{toolbar.rotateLeft(), A::rotateSelectedPagesToLeft},
          std::pair{toolbar.rotateRight(), A::rotateSelectedPagesToRight},
          std::pair{toolbar.dragModeButton(), A::toggleMouseMoveMode},
          std::pair{toolbar.inspectorButton(), A::showHideInspector},
          std::pair{toolbar.sidebarButton(), A::showHideSideBar}}) {
        control->setHandler([this, action = action](int segment) {
            if (segment == 0) {
                perform(action);
            }
        });
    }
    validation_->bindWidget(toolbar.searchField(), A::showSearchDialog);
    // Stepping without a result does nothing, so the segment stays on like the field.
    constexpr auto always = qm::WindowValidation::SegmentEnabling::always;
    validation_->bindSegment(toolbar.searchBackNext(), 0, A::goSearchBack, always);
    validation_->bindSegment(toolbar.searchBackNext(), 1, A::goSearchNext, always);
    toolbar.searchBackNext()->setHandler([this](int segment) {
        searchCommands_->handleSearchBackNextSegment(segment);
        setWindowNeedsUpdate();
    });
    QLineEdit* const searchField = toolbar.searchField();
    QObject::connect(searchField, &QLineEdit::returnPressed, searchField, [this, searchField] {
        searchCommands_->searchProc(searchField->text(), QGuiApplication::keyboardModifiers());
    });
    // Clearing the field ends the search and its highlight.
    QObject::connect(searchField, &QLineEdit::textChanged, searchField,
                     [this](const QString& text) {
                         if (text.isEmpty()) {
                             searchCommands_->searchProc(text, Qt::NoModifier);
                         }
                     });
    validation_->bindSegmentImage(toolbar.inspectorButton(), 0, A::showHideInspector,
                                  QStringLiteral("TB_inspector"),
                                  QStringLiteral("TB_inspector_On"));
    validation_->bindSegmentImage(toolbar.dragModeButton(), 0, A::toggleMouseMoveMode,
                                  QStringLiteral("TB_move"), QStringLiteral("TB_move_On"));
    validation_->update();
}

void PDFWindowController::installWindowMenus() {
    window();
    if (menusInstalled_) {
        return;
    }
    menusInstalled_ = true;
    menus_ = qm::installDocumentMenus(*window_->menuBar(),
                                      [this](qm::WindowAction action) { perform(action); });
    validation_->addMenus(menus_);
    _contextMenu = qm::makePageContextMenu(menus_, window_.get());
    if (ImageFieldView* const view = window_->imageFieldView()) {
        qm::attachContextMenu(*view, *_contextMenu);
    }
    _thumbnailContextMenu = qm::makeThumbnailContextMenu(menus_, window_.get());
    if (QWidget* const strip = _thumbnailsViewController->thumbnailView()) {
        qm::attachContextMenu(*strip, *_thumbnailContextMenu);
    }
    validation_->update();
}

void PDFWindowController::installCommands() {
    using A = qm::WindowAction;
    commands_[A::goToNextPage] = [this] { goToNextPage(); };
    commands_[A::goToPreviousPage] = [this] { goToPreviousPage(); };
    commands_[A::goBackHistory] = [this] { goBackHistory(); };
    commands_[A::goForwardHistory] = [this] { goForwardHistory(); };
    commands_[A::showHideSideBar] = [this] { showHideSideBar(); };
    commands_[A::showTableofContents] = [this] { showTableofContents(); };
    commands_[A::showThumbnail] = [this] { showThumbnail(); };
    commands_[A::showSearchDialog] = [this] { searchCommands_->showSearch(); };
    commands_[A::goSearchNext] = [this] { searchCommands_->goSearchNext(); };
    commands_[A::goSearchBack] = [this] { searchCommands_->goSearchBack(); };
    commands_[A::copy] = [this] { searchCommands_->copy(); };
    qm::installViewCommands(*viewCommands_, [this](A action, std::function<void()> command) {
        commands_[action] = std::move(command);
    });
    commands_[A::showPageJumpSheet] = [this] { pageJumpCommands_->showPageJumpSheet(); };
    commands_[A::showHideInspector] = [this] { showHideInspector(); };
}

void PDFWindowController::setCommand(qm::WindowAction action, std::function<void()> command) {
    commands_[action] = std::move(command);
    setWindowNeedsUpdate();
}

bool PDFWindowController::hasCommand(qm::WindowAction action) const {
    const auto it = commands_.find(action);
    return it != commands_.end() && it->second;
}

void PDFWindowController::perform(qm::WindowAction action) {
    const auto it = commands_.find(action);
    if (it == commands_.end() || !it->second || !validateMenuItem(action).enabled) {
        return;
    }
    it->second();
    setWindowNeedsUpdate();
}

qm::MenuItemValidation PDFWindowController::validateMenuItem(qm::WindowAction action) const {
    return qm::validateMenuItem(action, windowState());
}

qm::WindowState PDFWindowController::windowState() const {
    qm::WindowState state;
    const qm::MagnifyingScrollView* const scroll = scrollView();
    state.magnification = scroll ? scroll->magnification() : 1.0;
    state.targetMagnification = _targetMagnification;
    state.backHistoryCount = m_back_history.size();
    state.forwardHistoryCount = m_forward_history.size();
    if (const ImageFieldView* const view = imageFieldView()) {
        // The view keeps its modes without a document; the page position needs one.
        state.layoutMode = view->layoutMode();
        state.fitToWindow = view->fitToWindow();
        if (view->pdfWrapper()) {
            state.isFirstPage = view->isFirstPage();
            state.isLastPage = view->isLastPage();
            state.twoPage = view->twoPage();
            state.pageDirection = view->pageDirection();
            state.hasCover = view->hasCover();
        }
    }
    if (const ImageFieldInteraction* const zoom = interaction()) {
        state.dragMode = zoom->dragMode();
        state.canDragMove = zoom->canDragMove();
    }
    if (const qm::RootSplitView* const split = rootSplitView()) {
        state.sideBarHidden = split->isSideBarHidden();
    }
    if (const SideContainerView* const side = sideContainerView()) {
        state.thumbnailMode = side->isThumbnailMode();
    }
    state.hasSearchHits = searchCommands_ && searchCommands_->canGoSearchNext();
    state.selectedElementCount = m_selection ? m_selection->selectionElements().size() : 0;
    state.inspectorVisible = PDFInspectorWindowController::visible();
    return state;
}

void PDFWindowController::setWindowNeedsUpdate() {
    if (validation_) {
        validation_->setNeedsUpdate();
    }
}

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
    pushForwardHistory(_currentPage);
    const std::uint64_t page = m_back_history.back();
    m_back_history.pop_back();
    setShouldTouchHistory(false);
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
    if (segment >= 0 && segment < 3) {
        perform(actions[segment]);
    }
}

PDFElementSelection& PDFWindowController::elementSelection() {
    if (!m_selection) {
        m_selection = std::make_unique<PDFElementSelection>();
    }
    return *m_selection;
}

void PDFWindowController::windowDidBecomeMain() {
    if (PDFInspectorWindowController::visible()) {
        loadInspector().showWindow();
    }
    setWindowNeedsUpdate();
}

void PDFWindowController::showHideInspector() {
    if (PDFInspectorWindowController::visible()) {
        PDFInspectorWindowController::instance().close();
        return;
    }
    loadInspector().showWindow();
}

PDFInspectorWindowController& PDFWindowController::loadInspector() {
    const qm::PdfDocument* const document =
        _documentWrapper ? _documentWrapper->document() : nullptr;
    PDFInspectorWindowController& inspector = PDFInspectorWindowController::instance();
    inspector.setPdfMeta(PDFMeta(document));
    inspector.setOriginalFile(_originalFile);
    const long long pages = document ? _documentWrapper->pages() : 0;
    inspector.setPageNum(static_cast<std::uint64_t>(std::max(pages, 0LL)));
    const ImageFieldInteraction* const zoom = interaction();
    const std::uint64_t page = zoom ? zoom->currentPDFPage() : _currentPage;
    const std::shared_ptr<const qm::PageTable> table =
        document ? _documentWrapper->pageTable() : nullptr;
    const qm::PageGeometry* const geometry =
        table && page >= 1 ? table->at(static_cast<std::size_t>(page - 1)) : nullptr;
    inspector.setPageSize(geometry ? geometry->cropBox.size : qm::SizeD{});
    inspector.setPdfVersion(document ? qm::versionDescription(document->version()) : QString());
    return inspector;
}

void PDFWindowController::setShowingPage(std::uint64_t page) {
    _showingPage = page;
    if (window_) {
        // Only a number being typed is left alone.
        if (QLineEdit* const field = window_->toolbar().pageNumberField();
            field && !(field->hasFocus() && field->isModified())) {
            field->setText(QString::number(page));
        }
    }
}

void PDFWindowController::windowDidLoad() {
    observers_.push_back(
        center().addObserver(kImageFieldViewCurrentPageDidChange, window_->imageFieldView(),
                             [this](const qm::Notification&) { currentPageDidChange(); }));
    observers_.push_back(center().addObserver("ThumbnailsViewSelectionDidChange",
                                              _thumbnailsViewController.get(),
                                              [this](const qm::Notification& notification) {
                                                  thumbnailViewItemDidSelect(notification);
                                              }));
    observers_.push_back(center().addObserver("TableOfContentsViewItemDidSelect",
                                              _tableOfContentViewController.get(),
                                              [this](const qm::Notification& notification) {
                                                  tableOfContentsViewDidSelect(notification);
                                              }));
    SideContainerView* const side = window_->sideContainerView();
    observers_.push_back(
        center().addObserver("SideContainerHandleWillStartResize", side,
                             [this](const qm::Notification&) { sideHandleWillStartResize(); }));
    observers_.push_back(center().addObserver(
        "SideContainerHandleDidResize", side,
        [this](const qm::Notification& notification) { sideHandleDidResize(notification); }));
    tocDidShowObserver_ = center().addObserver(
        "SideContainerTOCViewDidShow", side, [this](const qm::Notification&) { TOCViewDidShow(); });
    QObject::connect(window_->scrollView(), &qm::MagnifyingScrollView::liveMagnifyEnded,
                     window_.get(), [this] { imageFieldViewDidEndLiveMagnify(); });
    window_->setActivationHandler([this] { windowDidBecomeMain(); });
    // The inspector is the program's, so it speaks on the default centre. The validation pass
    // sets the inspector button's image and the menu item's check mark.
    qm::NotificationCenter& programCenter = qm::NotificationCenter::defaultCenter();
    for (const char* name : {kPDFInspectorWindowDidOpen, kPDFInspectorWindowDidClose}) {
        observers_.push_back(programCenter.addObserver(
            name, nullptr, [this](const qm::Notification&) { setWindowNeedsUpdate(); }));
    }
    // What the zoom segments and the drag mode depend on.
    QObject::connect(window_->scrollView(), &qm::MagnifyingScrollView::magnificationChanged,
                     window_.get(), [this] { setWindowNeedsUpdate(); });
    QObject::connect(window_->scrollView(), &qm::MagnifyingScrollView::frameChanged, window_.get(),
                     [this] { setWindowNeedsUpdate(); });
}

void PDFWindowController::setOriginalFile(OriginalFile file) {
    _originalFile = std::move(file);
    window().setWindowTitle(QFile::decodeName(QByteArray::fromStdString(_originalFile->name())));
}

void PDFWindowController::setPDFDataProvider(std::shared_ptr<const qm::DataProvider> provider,
                                             std::unique_ptr<qm::PdfDocument> opened,
                                             std::unique_ptr<LinkReader> links,
                                             std::shared_ptr<RenderSource> pages) {
    installWindowMenus();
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
    // Read on a thread of their own while the page view is set up, unless already under way.
    m_destination_builder.reset();
    pageLinks_.clear();
    linksAsked_.clear();
    linkReader_ = links ? std::move(links) : std::make_unique<LinkReader>(provider);
    // Through the window's event loop, whatever carries the page images.
    linkReader_->attach(std::make_shared<qm::QtMainThreadExecutor>(window_.get()),
                        {[this](std::shared_ptr<const pdf::destination_builder> builder) {
                             destinationsDidArrive(std::move(builder));
                         },
                         [this](QPDFObjGen page, LinkReader::Links read) {
                             pageLinksDidArrive(page, std::move(read));
                         }});
    _documentWrapper = std::make_shared<QMPDFDocumentWrapper>(std::move(provider),
                                                              std::move(opened), std::move(pages));
    view->loadDocument(_documentWrapper);
    // With a document the page view takes the keyboard, so keys page at once.
    if (ImageFieldInteraction* interaction = window_->interaction()) {
        interaction->syncFocusPolicy();
    }
    view->setFocus();
    _targetMagnification = scroll->magnification();
    reloadGap();
    _currentPage = 1;
    setShowingPage(1);
    _thumbnailsViewController->setDocumentWrapper(_documentWrapper);

    // The outline holds its root row until the destinations arrive.
    setOutlineRoot(std::make_shared<TableOfContentsItem>());

    applyInitialZoom();
    // The first pages are asked for now rather than at the window's first paint, which comes
    // after the whole window has been drawn once; an animated zoom asks when it ends.
    if (!scroll->isAnimatingMagnification()) {
        view->updateLayer();
    }
    // After the page view's: the first drawing is the page's.
    _thumbnailsViewController->reload();

    if (_pdfParseDocumentGenerator) {
        _pdfParseDocumentGenerator->stopParse();
    }
    _pdfParseDocumentGenerator = std::make_unique<PDFParseDocumentGenerator>();
    // The analysis waits for the first page's image so as not to slow its drawing; asking for
    // its result starts it at once. So does a link reader made held.
    const bool pageImagePending = _documentWrapper->pages() > 0;
    _pdfParseDocumentGenerator->setHeld(pageImagePending);
    if (!pageImagePending) {
        linkReader_->release();
    }
    _pdfParseDocumentGenerator->parseDocument(_documentWrapper->provider(),
                                              PDFParseTargetText | PDFParseTargetImage);
    if (pageImagePending) {
        const auto release = [this] {
            if (_pdfParseDocumentGenerator) {
                _pdfParseDocumentGenerator->setHeld(false);
            }
            if (linkReader_) {
                linkReader_->release();
            }
        };
        view->whenPageImageArrives(release);
        // A first drawing that is superseded or takes long holds it back no longer than this.
        QTimer::singleShot(kAnalysisHoldLimit, window_.get(), release);
    }
    setWindowNeedsUpdate();
}

void PDFWindowController::setOutlineRoot(std::shared_ptr<TableOfContentsItem> root) {
    const qm::PdfDocument* const document =
        _documentWrapper ? _documentWrapper->document() : nullptr;
    outlineRoot_ = std::move(root);
    outlineRoot_->setRootTitle(document ? document->catalogFacts().title : std::nullopt,
                               _originalFile ? std::optional(_originalFile->name()) : std::nullopt);
    _tableOfContentViewController->setItems({outlineRoot_});
}

void PDFWindowController::destinationsDidArrive(
    std::shared_ptr<const pdf::destination_builder> builder) {
    if (closed_ || !_documentWrapper || !_documentWrapper->document()) {
        return;
    }
    m_destination_builder = std::move(builder);
    if (m_destination_builder && m_destination_builder->root()) {
        setOutlineRoot(m_destination_builder->root());
    }
}

void PDFWindowController::pageLinksDidArrive(QPDFObjGen page, LinkReader::Links links) {
    if (closed_ || !_documentWrapper) {
        return;
    }
    pageLinks_[page] = links;
    const ImageFieldView* const view = imageFieldView();
    if (!view) {
        return;
    }
    // The requests of that page made before its links were read take them now.
    for (const auto* requests : {&view->renderingRequests(), &view->showingPages()}) {
        for (const auto& [index, handle] : *requests) {
            if (handle && _documentWrapper->pageAt(index + 1).getObjGen() == page) {
                handle->annots = links;
            }
        }
    }
}

void PDFWindowController::applyInitialZoom() {
    ImageFieldInteraction* const zoom = interaction();
    if (!zoom) {
        return;
    }
    if (_documentWrapper->needsFitToWindow() || Preferences::initialZoomKind() != 0) {
        _targetMagnification = zoom->magnifyToFit();
        return;
    }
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
    if (closed_) {
        return;
    }
    closed_ = true;
    // Abandoned, not waited for.
    linkReader_.reset();
    if (searchCommands_) {
        searchCommands_->windowWillClose();
    }
    if (_documentWrapper) {
        _documentWrapper->stopAllOperations();
    }
    if (_pdfParseDocumentGenerator) {
        _pdfParseDocumentGenerator->stopParse();
    }
    if (window_) {
        window_->releaseContent();
    }
}

std::shared_ptr<PDFParseDocument> PDFWindowController::pdfParseDocument() {
    return _pdfParseDocumentGenerator ? _pdfParseDocumentGenerator->pdfParseDocument() : nullptr;
}

PDFParsePageRef PDFWindowController::pdfParsePage(std::uint64_t number) const {
    return _pdfParseDocumentGenerator ? _pdfParseDocumentGenerator->pdfParsePage(number)
                                      : PDFParsePageRef{};
}

void PDFWindowController::reloadGap() {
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
    // Read off the main thread when there is a thread to read them: a page may hold thousands.
    if (QPDFObjectHandle object = page; linkReader_ && object.isIndirect()) {
        const QPDFObjGen id = object.getObjGen();
        if (const auto read = pageLinks_.find(id); read != pageLinks_.end()) {
            return read->second;
        }
        if (linksAsked_.contains(id)) {
            return nullptr;
        }
        if (linkReader_->requestLinks(id)) {
            linksAsked_.insert(id);
            return nullptr;
        }
    }
    if (!m_destination_builder) {
        return nullptr;
    }
    std::optional<std::vector<LinkAnnotation>> links =
        m_destination_builder->annotations_for_page(page);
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
    if (page == _currentPage) {
        return;
    }
    if (_shouldTouchHistory) {
        pushBackHistory(_currentPage);
        m_forward_history.clear();
    }
    _currentPage = page;
    setShowingPage(page);
    _thumbnailsViewController->scrollToPage(static_cast<long long>(page));
    _tableOfContentViewController->moveToPage(static_cast<long long>(page),
                                              static_cast<long long>(view->secondPDFPage()));
    setWindowNeedsUpdate();
}

void PDFWindowController::tableOfContentsViewDidSelect(const qm::Notification& notification) {
    const auto entry = notification.userInfo.find("page");
    if (entry == notification.userInfo.end()) {
        return;
    }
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
        zoom->showPage(*index);
    }
    setWindowNeedsUpdate();
}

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

void PDFWindowController::imageFieldViewDidEndLiveMagnify() {
    if (const qm::MagnifyingScrollView* const scroll = scrollView()) {
        _targetMagnification = scroll->magnification();
    }
    setWindowNeedsUpdate();
}

ImageFieldView* PDFWindowController::imageFieldView() const {
    return window_ ? window_->imageFieldView() : nullptr;
}

ImageFieldInteraction* PDFWindowController::interaction() const {
    return window_ ? window_->interaction() : nullptr;
}

qm::MagnifyingScrollView* PDFWindowController::scrollView() const {
    return window_ ? window_->scrollView() : nullptr;
}

SideContainerView* PDFWindowController::sideContainerView() const {
    return window_ ? window_->sideContainerView() : nullptr;
}

qm::RootSplitView* PDFWindowController::rootSplitView() const {
    return window_ ? window_->rootSplitView() : nullptr;
}
