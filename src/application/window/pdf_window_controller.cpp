/*
 * Ties a document window to its commands, its validation state and the data its views ask for. The
 * window is built on the first call of window(); until then the view accessors give null, which
 * the state and reload methods allow for. perform() looks a command up, checks it against a fresh
 * windowState() snapshot, runs it and then requests a new validation. validateMenuItem() uses the
 * same kind of snapshot, so menus and commands follow one rule. Link annotations come from a
 * reader whose answers are looked up by page object, or directly from the destination builder.
 */
#include "application/window/pdf_window_controller.h"

#include <optional>
#include <utility>

#include "application/preferences/preferences.h"
#include "application/window/menu_validation.h"
#include "display/qm_pdf_document_wrapper.h"

PDFWindowController::PDFWindowController(std::function<void()> onClose)
    : PDFWindowController(std::move(onClose), Environment{}) {}

PDFWindowController::PDFWindowController(std::function<void()> onClose, Environment environment)
    : onClose_(std::move(onClose)),
      environment_(std::move(environment)),
      // Not owning: the handle only lets the page view see whether the controller still lives.
      delegateHandle_(static_cast<ImageFieldViewDelegate*>(this), [](ImageFieldViewDelegate*) {}) {}

// Falls back to the default centre on each call, so callers need not know whether the environment
// named one.
qm::NotificationCenter& PDFWindowController::center() const {
    return environment_.center ? *environment_.center : qm::NotificationCenter::defaultCenter();
}

// loadWindow() has to set window_, since it is dereferenced below and its presence is what stops a
// second load. windowDidLoad() runs once the window exists.
qm::PdfWindow& PDFWindowController::window() {
    if (!window_) {
        loadWindow();
        windowDidLoad();
    }
    return *window_;
}

void PDFWindowController::showWindow() {
    // Goes through window(), so the first showing also loads the window.
    qm::PdfWindow& shown = window();
    shown.show();
    shown.raise();
    shown.activateWindow();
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
    // The command objects are looked up when a command runs, not when it is registered, so they
    // must exist by the first use. viewCommands_ is different: it is dereferenced below, during
    // the installation itself.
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
    // Replaces any command already registered. Storing an empty function switches the command off,
    // since hasCommand() and perform() treat it like a missing entry.
    commands_[action] = std::move(command);
    setWindowNeedsUpdate();
}

bool PDFWindowController::hasCommand(qm::WindowAction action) const {
    const auto it = commands_.find(action);
    return it != commands_.end() && it->second;
}

void PDFWindowController::perform(qm::WindowAction action) {
    const auto it = commands_.find(action);
    // The state is checked again here, so a command arriving by another way than an enabled menu
    // item is still refused, for instance going back with no history.
    if (it == commands_.end() || !it->second || !validateMenuItem(action).enabled) {
        return;
    }
    it->second();
    // Running the command may have changed what is enabled or checked, so the request comes after
    // it.
    setWindowNeedsUpdate();
}

qm::MenuItemValidation PDFWindowController::validateMenuItem(qm::WindowAction action) const {
    return qm::validateMenuItem(action, windowState());
}

qm::WindowState PDFWindowController::windowState() const {
    qm::WindowState state;
    const qm::MagnifyingScrollView* const scroll = scrollView();
    // Without a loaded window the magnification counts as 1.0, and the view fields further down
    // keep the defaults of WindowState.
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
    // searchCommands_ may still be null here, and then there are no hits to move between.
    state.hasSearchHits = searchCommands_ && searchCommands_->canGoSearchNext();
    // Reads the member directly rather than through elementSelection(), which would create a
    // selection just to count nothing.
    state.selectedElementCount = m_selection ? m_selection->selectionElements().size() : 0;
    // Asked of the class, so no inspector has to be loaded to answer.
    state.inspectorVisible = PDFInspectorWindowController::visible();
    return state;
}

void PDFWindowController::setWindowNeedsUpdate() {
    if (validation_) {
        validation_->setNeedsUpdate();
    }
}

// Created on first use. The reference stays valid only as long as m_selection keeps this object.
PDFElementSelection& PDFWindowController::elementSelection() {
    if (!m_selection) {
        m_selection = std::make_unique<PDFElementSelection>();
    }
    return *m_selection;
}

void PDFWindowController::windowDidBecomeMain() {
    // Becoming the main window never opens a hidden inspector; it only brings this window's
    // inspector forward when inspectors are already showing.
    if (PDFInspectorWindowController::visible()) {
        loadInspector().showWindow();
    }
    setWindowNeedsUpdate();
}

std::shared_ptr<const qm::DataProvider> PDFWindowController::dataProvider() const {
    return _documentWrapper ? _documentWrapper->provider() : nullptr;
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
        // The new gap is set before reflect() is called, so that the call works with the new
        // value.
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
        // The object and generation numbers identify the page's object, so repeated calls for one
        // page meet the same entry. A direct object has no such identity and skips this path.
        const QPDFObjGen id = object.getObjGen();
        if (const auto read = pageLinks_.find(id); read != pageLinks_.end()) {
            return read->second;
        }
        // Asked for but not yet answered. Null makes no claim about the page, unlike an empty
        // list, which says that it has no links. The set also keeps repeated calls from queuing
        // the same page twice.
        if (linksAsked_.contains(id)) {
            return nullptr;
        }
        // Only an accepted request is recorded. If the reader declines, control falls through to
        // the direct read below, and the next call asks the reader again.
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
    // This result is not stored in pageLinks_, so each call that gets here reads the page again.
    return std::make_shared<const std::vector<LinkAnnotation>>(std::move(*links));
}

// Like the accessors below, this never loads the window, so asking for state or reloading
// preferences does not create one as a side effect.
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
