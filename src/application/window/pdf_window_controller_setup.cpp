// The window controller's set-up, in order: the window and its views, menus and commands, then
// the document, its outline and links as they arrive.
#include "application/window/pdf_window_controller.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <optional>
#include <utility>

#include "application/preferences/preferences.h"
#include "application/toolbar/toolbar_items.h"
#include "application/window/context_menus.h"
#include "display/qm_pdf_document_wrapper.h"

namespace {

// How long the analysis waits at most for the first page's image.
constexpr std::chrono::milliseconds kAnalysisHoldLimit{1000};

}  // namespace

// Builds the window first, then the controllers whose views go into its side bar, then the command
// objects that hold pointers to those views, and last the validation that reads them all. Each
// step uses objects made before it, so the order matters. No document is present yet, which is why
// the callbacks given out here look up the document wrapper when called instead of capturing it.
void PDFWindowController::loadWindow() {
    window_ = std::make_unique<qm::PdfWindow>(
        [this] {
            windowWillClose();
            // The constructor's default is an empty function, and calling an empty std::function
            // throws.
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
    // Search always receives an executor: the environment's when there is one, else one bound to
    // this window. The window and the thumbnails are handed the environment's pointer as it is,
    // null included.
    searchCommands_ = std::make_unique<qm::SearchCommands>(
        *this,
        environment_.executor ? environment_.executor
                              : std::make_shared<qm::QtMainThreadExecutor>(window_.get()),
        environment_.alerts);
    // The first hook keeps _targetMagnification in step with zooms started by these commands, and
    // the second asks for a validation pass.
    viewCommands_ = std::make_unique<qm::ViewCommands>(
        window_->imageFieldView(), window_->interaction(), window_->scrollView(),
        qm::ViewCommands::Hooks{[this](double m) { _targetMagnification = m; },
                                [this] { setWindowNeedsUpdate(); }});
    // The page count reads 0 until a document is set. The last callback gives the keyboard back to
    // the page view.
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

    // The commands are in place before the validation is made, since its source asks hasCommand
    // and the first pass runs at the end of this method.
    installCommands();
    validation_ = std::make_unique<qm::WindowValidation>(
        window_.get(), qm::WindowValidation::Source{
                           [this] { return windowState(); },
                           [this](qm::WindowAction action) { return hasCommand(action); }});

    using A = qm::WindowAction;
    qm::DocumentToolbar& toolbar = window_->toolbar();
    // The toolbar items receive the controller itself as their validation interface and get their
    // answers from its can… methods and isActualScale.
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
    // These rows say which action decides the state of a segment; what a click does is set
    // separately by the handlers below. The two must agree on segment numbers: zoom has out,
    // actual size and in as 0, 1 and 2, the same order as in handleZoomSegmentWithActualSize.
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
        // The action is copied into the closure because the handler outlives the loop; the
        // init-capture is needed since a structured binding cannot be captured by its plain name
        // before C++20.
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
    // Stepping goes straight to the search commands, not through perform, so the handler has to
    // ask for the validation pass itself.
    toolbar.searchBackNext()->setHandler([this](int segment) {
        searchCommands_->handleSearchBackNextSegment(segment);
        setWindowNeedsUpdate();
    });
    QLineEdit* const searchField = toolbar.searchField();
    // The field is both sender and context, so the connection ends with it. The modifier keys are
    // read at the moment Return is pressed and passed on with the text.
    QObject::connect(searchField, &QLineEdit::returnPressed, searchField, [this, searchField] {
        searchCommands_->searchProc(searchField->text(), QGuiApplication::keyboardModifiers());
    });
    // Clearing the field ends the search and its highlight.
    QObject::connect(searchField, &QLineEdit::textChanged, searchField,
                     [this](const QString& text) {
                         // Other edits do not search: typed text waits for Return.
                         if (text.isEmpty()) {
                             searchCommands_->searchProc(text, Qt::NoModifier);
                         }
                     });
    // The validation pass picks one of the two images, so no handler has to change the picture
    // itself.
    validation_->bindSegmentImage(toolbar.inspectorButton(), 0, A::showHideInspector,
                                  QStringLiteral("TB_inspector"),
                                  QStringLiteral("TB_inspector_On"));
    validation_->bindSegmentImage(toolbar.dragModeButton(), 0, A::toggleMouseMoveMode,
                                  QStringLiteral("TB_move"), QStringLiteral("TB_move_On"));
    // Gives the controls their state for a window without a document, before anything is shown.
    validation_->update();
}

void PDFWindowController::installWindowMenus() {
    // Loads the window if needed; the menu bar, validation_ and the thumbnails controller used
    // below exist only after that.
    window();
    if (menusInstalled_) {
        return;
    }
    // setPDFDataProvider calls this method each time, so the flag keeps a second set of menus from
    // being added.
    menusInstalled_ = true;
    menus_ = qm::installDocumentMenus(*window_->menuBar(),
                                      [this](qm::WindowAction action) { perform(action); });
    validation_->addMenus(menus_);
    // Both context menus are made from menus_, so the menu bar's menus have to be installed first.
    _contextMenu = qm::makePageContextMenu(menus_, window_.get());
    if (ImageFieldView* const view = window_->imageFieldView()) {
        qm::attachContextMenu(*view, *_contextMenu);
    }
    _thumbnailContextMenu = qm::makeThumbnailContextMenu(menus_, window_.get());
    if (QWidget* const strip = _thumbnailsViewController->thumbnailView()) {
        qm::attachContextMenu(*strip, *_thumbnailContextMenu);
    }
    // The menus joined after the pass in loadWindow, so they need one of their own to get their
    // enabled and checked states.
    validation_->update();
}

// Connects the loaded views to the controller. The view observers name their sender, so windows
// sharing one notification centre react only to their own views. Their tokens go into observers_,
// which the destructor clears before anything else, so no notification reaches a half-destroyed
// controller.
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
    // Held outside observers_ so that this one subscription can be dropped on its own.
    tocDidShowObserver_ = center().addObserver(
        "SideContainerTOCViewDidShow", side, [this](const qm::Notification&) { TOCViewDidShow(); });
    // The window is the context object here and in the connections below, so they end with the
    // window.
    QObject::connect(window_->scrollView(), &qm::MagnifyingScrollView::liveMagnifyEnded,
                     window_.get(), [this] { imageFieldViewDidEndLiveMagnify(); });
    window_->setActivationHandler([this] { windowDidBecomeMain(); });
    // The inspector is the program's, so it speaks on the default centre. The validation pass
    // sets the inspector button's image and the menu item's check mark.
    qm::NotificationCenter& programCenter = qm::NotificationCenter::defaultCenter();
    for (const char* name : {kPDFInspectorWindowDidOpen, kPDFInspectorWindowDidClose}) {
        // No sender is named: the inspector is shared, so opening or closing it for one document
        // updates the button and menu in the other windows too.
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
    // The name is kept as raw bytes in the file system's encoding, and decodeName turns it into
    // text for the title. Calling window() loads the window if that has not happened yet.
    window().setWindowTitle(QFile::decodeName(QByteArray::fromStdString(_originalFile->name())));
}

void PDFWindowController::setPDFDataProvider(std::shared_ptr<const qm::DataProvider> provider,
                                             std::unique_ptr<qm::PdfDocument> opened,
                                             std::unique_ptr<LinkReader> links,
                                             std::shared_ptr<RenderSource> pages) {
    // Comes before the views are fetched because it also loads the window. If a view or the
    // provider is missing, the method then returns with the menus installed and the document state
    // untouched.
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
    // Links are stored by page object number, and two documents can use the same numbers. An entry
    // left from an earlier document could therefore be taken for a page of the new one.
    pageLinks_.clear();
    linksAsked_.clear();
    // A new reader takes the provider here, before the wrapper below moves it away. Assigning also
    // destroys the reader of an earlier document.
    linkReader_ = links ? std::move(links) : std::make_unique<LinkReader>(provider);
    // Through the window's event loop, whatever carries the page images.
    linkReader_->attach(std::make_shared<qm::QtMainThreadExecutor>(window_.get()),
                        {[this](std::shared_ptr<const pdf::destination_builder> builder) {
                             destinationsDidArrive(std::move(builder));
                         },
                         [this](QPDFObjGen page, LinkReader::Links read) {
                             pageLinksDidArrive(page, std::move(read));
                         }});
    // provider, opened and pages are moved from here on, so later code asks the wrapper for the
    // provider.
    _documentWrapper = std::make_shared<QMPDFDocumentWrapper>(std::move(provider),
                                                              std::move(opened), std::move(pages));
    view->loadDocument(_documentWrapper);
    // With a document the page view takes the keyboard, so keys page at once.
    if (ImageFieldInteraction* interaction = window_->interaction()) {
        interaction->syncFocusPolicy();
    }
    view->setFocus();
    // A starting value only: applyInitialZoom below replaces it with the fitted or preferred
    // magnification.
    _targetMagnification = scroll->magnification();
    reloadGap();
    // Set directly, so the history gains no entry here, and a later report of page 1 counts as no
    // change in currentPageDidChange.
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

    // The earlier analysis is stopped before its generator is replaced.
    if (_pdfParseDocumentGenerator) {
        _pdfParseDocumentGenerator->stopParse();
    }
    _pdfParseDocumentGenerator = std::make_unique<PDFParseDocumentGenerator>();
    // The analysis waits for the first page's image so as not to slow its drawing; asking for
    // its result starts it at once. So does a link reader made held.
    const bool pageImagePending = _documentWrapper->pages() > 0;
    // The hold is set before parseDocument so that the analysis cannot start ahead of the first
    // page image. A document without pages will never deliver an image, so there nothing is held
    // and the link reader is released at once.
    _pdfParseDocumentGenerator->setHeld(pageImagePending);
    if (!pageImagePending) {
        linkReader_->release();
    }
    _pdfParseDocumentGenerator->parseDocument(_documentWrapper->provider(),
                                              PDFParseTargetText | PDFParseTargetImage);
    if (pageImagePending) {
        // Called both by the image's arrival and by the timer, whichever comes first, so it can
        // run twice. It checks the pointers when it runs, because windowWillClose drops the link
        // reader and the call may come after that.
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

// Runs once with an empty item as a placeholder and again with the real outline when that has been
// read, so the title is applied to whichever root is current. The root must not be null. Both the
// catalog's title and the file name are handed over, each empty when unknown, and the item chooses
// between them.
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
    // The result comes through the event loop, so it can be delivered after the window closed or
    // when the document could not be opened; it is then dropped.
    if (closed_ || !_documentWrapper || !_documentWrapper->document()) {
        return;
    }
    m_destination_builder = std::move(builder);
    // With no builder, or one without a root, the placeholder row stays in the outline.
    if (m_destination_builder && m_destination_builder->root()) {
        setOutlineRoot(m_destination_builder->root());
    }
}

void PDFWindowController::pageLinksDidArrive(QPDFObjGen page, LinkReader::Links links) {
    if (closed_ || !_documentWrapper) {
        return;
    }
    // Stored before the view is looked up, so the links are kept even when there is no view to
    // hand them to.
    pageLinks_[page] = links;
    const ImageFieldView* const view = imageFieldView();
    if (!view) {
        return;
    }
    // The requests of that page made before its links were read take them now.
    for (const auto* requests : {&view->renderingRequests(), &view->showingPages()}) {
        for (const auto& [index, handle] : *requests) {
            // The keys count from 0 and pageAt from 1, so key 0 is compared with page 1. Entries
            // without a request are skipped.
            if (handle && _documentWrapper->pageAt(index + 1).getObjGen() == page) {
                handle->annots = links;
            }
        }
    }
}

// Either fits the page to the window or starts a zoom to the preferred ratio, and in both cases
// records the goal in _targetMagnification. It reads _documentWrapper without a check, so the
// wrapper has to be set first.
void PDFWindowController::applyInitialZoom() {
    ImageFieldInteraction* const zoom = interaction();
    if (!zoom) {
        return;
    }
    // A document that needs fitting is fitted whatever the preference says; otherwise only kind 0
    // uses the fixed ratio.
    if (_documentWrapper->needsFitToWindow() || Preferences::initialZoomKind() != 0) {
        _targetMagnification = zoom->magnifyToFit();
        return;
    }
    // The preference is a percentage: 150 becomes a magnification of 1.5.
    const double magnification = Preferences::initialZoomRatio() / 100.0;
    _targetMagnification = magnification;
    // About the top-left of what is shown: the document opens at its start (with the margin
    // above the first page of a continuous layout) at any ratio.
    const ImageFieldView* const view = imageFieldView();
    // Without a view or its host there is no visible area to take a corner from, and no anchor
    // point is passed.
    const std::optional<qm::PointD> topLeft =
        view && view->host() ? std::optional(view->host()->visibleRect().origin) : std::nullopt;
    // The zoom can be animated, so the scroll view may reach this value only later. That is why
    // the target is recorded beforehand, and why setPDFDataProvider checks for a running animation
    // before it asks for pages.
    zoom->beginMagnification(magnification, topLeft);
}
