/*
 * Searches the window's parsed document, steps through the hits and copies the selection.
 * searchProc chooses between clearing, stepping, waiting for the analysis and searching at once; a
 * wait comes back through analysisDidEnd, which then calls search. New searches and steps both end
 * in goCurrentSearchResult, which highlights, shows and selects the hit that searchResult_
 * currently points to. pending_ and the busy cursor are cleared together by dropPending. Once
 * closed_ is set, no new search starts and no search sheet opens.
 */
#include "application/search/search_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainterPath>
#include <QToolBar>

#include <utility>

#include "analysis/images/pdf_image.h"
#include "analysis/text/pdf_element_selection.h"
#include "application/parent_owned.h"
#include "application/search/search_highlight.h"
#include "application/search/selection_text.h"
#include "application/shell/message_box_alert_presenter.h"
#include "application/shell/strings_table.h"
#include "application/window/pdf_window_controller.h"
#include "display/bitmap_image.h"
#include "display/qm_pdf_document_wrapper.h"

namespace qm {

// self_ is the only lasting strong reference to its pointer, so weak references taken from it
// expire when this object is destroyed. A presenter passed in is borrowed and must outlive this
// object; only the fallback is owned.
SearchCommands::SearchCommands(PDFWindowController& controller,
                               std::shared_ptr<MainThreadExecutor> executor, AlertPresenter* alerts)
    : controller_(controller),
      executor_(std::move(executor)),
      alerts_(alerts),
      self_(std::make_shared<SearchCommands*>(this)) {
    if (!alerts_) {
        ownAlerts_ = std::make_unique<MessageBoxAlertPresenter>();
        alerts_ = ownAlerts_.get();
    }
}

// The override cursor belongs to the whole application, so one left set would outlast this window.
SearchCommands::~SearchCommands() {
    dropPending();
}

void SearchCommands::searchProc(const QString& text, Qt::KeyboardModifiers modifiers) {
    if (closed_) {
        return;
    }
    PDFElementSelection& selection = controller_.elementSelection();
    // With no text selected any more, the old result is dropped even for the same string. The
    // search then starts afresh from the current page instead of stepping on from the old hit.
    if (text.isEmpty() || !selection.isSelectedText()) {
        searchResult_.reset();
        if (ImageFieldView* const view = controller_.imageFieldView()) {
            view->clearAllSelection();
        }
    }
    if (text.isEmpty()) {
        dropPending();
        controller_.setWindowNeedsUpdate();
        return;
    }
    // Stepping also drops a waiting string, so an older request cannot later replace the result
    // being walked through.
    if (searchResult_ && searchResult_->searchText() == text.toStdU16String()) {
        dropPending();
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            goSearchBack();
        } else {
            goSearchNext();
        }
        return;
    }
    if (analysisRunning()) {
        waitForAnalysis(text);
        return;
    }
    dropPending();
    search(text);
}

// No generator or no operation counts as not running, so the caller goes straight on to search,
// which checks for a document itself.
bool SearchCommands::analysisRunning() const {
    const PDFParseDocumentGenerator* const generator = controller_.pdfParseDocumentGenerator();
    if (!generator || !generator->pdfParseDocumentOperation()) {
        return false;
    }
    return !generator->pdfParseDocumentOperation()->isFinished();
}

void SearchCommands::waitForAnalysis(const QString& text) {
    // A newer string replaces the one waiting.
    pending_ = text;
    // Override cursors stack, so the flag keeps this to one push for the one restore in
    // dropPending, however many strings arrive during the wait.
    if (!busyCursor_) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        busyCursor_ = true;
    }
    // The notification already requested reads pending_ when it arrives, so it will pick up the
    // newer string.
    if (waiting_) {
        return;
    }
    PDFParseDocumentGenerator* const generator = controller_.pdfParseDocumentGenerator();
    if (!generator || !executor_) {
        return;
    }
    waiting_ = true;
    // Runs on the analysis thread: only a weak reference and the executor go along.
    generator->notifyWhenParsed(
        [executor = executor_, self = std::weak_ptr<SearchCommands*>(self_)] {
            // The weak reference is locked inside the posted task, not here, so the check for life
            // and the call happen together on the main thread.
            executor->post([self] {
                if (const std::shared_ptr<SearchCommands*> alive = self.lock()) {
                    (*alive)->analysisDidEnd();
                }
            });
        });
}

void SearchCommands::analysisDidEnd() {
    // Cleared first, because waitForAnalysis asks for no new notification while this is set, and a
    // further wait would then never end.
    waiting_ = false;
    if (closed_ || !pending_) {
        return;
    }
    if (analysisRunning()) {
        // A later run began meanwhile: wait for that one too.
        waitForAnalysis(*pending_);
        return;
    }
    // Copied because dropPending empties pending_; the cursor is restored before the search can
    // show its alert.
    const QString text = *pending_;
    dropPending();
    search(text);
}

void SearchCommands::dropPending() {
    pending_.reset();
    if (busyCursor_) {
        QGuiApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
}

// Without a parsed document this returns quietly: the earlier result stays and no alert appears.
void SearchCommands::search(const QString& text) {
    const std::shared_ptr<PDFParseDocument> document = controller_.pdfParseDocument();
    if (!document) {
        return;
    }
    searchResult_ = document->searchWithText(text.toStdU16String());
    controller_.setWindowNeedsUpdate();
    // The result is positioned relative to the page on view before its current hit is read, so a
    // search need not begin at the document's first hit.
    if (searchResult_->count() > 0) {
        searchResult_->moveResultAfterPage(static_cast<long long>(controller_.currentPage()));
        currentResultItem_ = searchResult_->curResult();
        goCurrentSearchResult();
        return;
    }
    // The empty result stays stored, which makes canGoSearchNext and canGoSearchBack false.
    Alert alert;
    alert.messageText = localizedString(QStringLiteral("search_no_matches"));
    alert.buttons = {defaultStrings().text(QStringLiteral("OK"))};
    alerts_->runModal(alert);
}

void SearchCommands::goSearchNext() {
    if (!searchResult_ || searchResult_->count() < 2) {
        return;
    }
    // This moves the position inside searchResult_; goCurrentSearchResult reads it back, so it has
    // to come second.
    searchResult_->next();
    goCurrentSearchResult();
}

void SearchCommands::goSearchBack() {
    if (!searchResult_ || searchResult_->count() < 2) {
        return;
    }
    searchResult_->prev();
    goCurrentSearchResult();
}

void SearchCommands::handleSearchBackNextSegment(int segment) {
    if (segment == 0) {
        goSearchBack();
    } else if (segment == 1) {
        goSearchNext();
    }
}

void SearchCommands::goCurrentSearchResult() {
    if (!searchResult_) {
        return;
    }
    currentResultItem_ = searchResult_->curResult();
    if (!currentResultItem_) {
        return;
    }
    // Page numbers of hits start at 1 while the view and the interaction count from 0: a hit on
    // page 3 goes to index 2. The number >= 1 test below keeps the index from going negative.
    const long long number = currentResultItem_->number();
    // A hit without a result gets a default rectangle; its page is still shown.
    const RectD rectInPDF =
        currentResultItem_->result() ? currentResultItem_->result()->rectInPDF() : RectD{};
    const std::shared_ptr<QMPDFDocumentWrapper>& wrapper = controller_.documentWrapper();
    const std::shared_ptr<const PageTable> pages = wrapper ? wrapper->pageTable() : nullptr;
    const RectD r = highlightRectInBox(rectInPDF, pages.get(), number);
    QPainterPath path;
    path.addRect(r.origin.x, r.origin.y, r.size.width, r.size.height);

    ImageFieldView* const view = controller_.imageFieldView();
    if (view && number >= 1) {
        // Clearing first leaves this hit as the only highlight.
        view->clearAllSelection();
        view->setSelectionPath(path, number - 1);
        ImageFieldInteraction* const interaction = controller_.interaction();
        if (interaction) {
            interaction->showPage(number - 1);
        }
        view->reflect();
        // The hit itself comes into view, on the page just shown as on the current one.
        if (interaction && !rectInPDF.isNull()) {
            interaction->scrollPageRectToVisible(number - 1, r);
        }
    }
    selectCurrentSearchItem();
}

// Needs a non-null currentResultItem_, which goCurrentSearchResult has checked. The selection made
// here is what searchProc tests later to tell whether the same string should step on.
void SearchCommands::selectCurrentSearchItem() {
    controller_.elementSelection().select(currentResultItem_->result(),
                                          currentResultItem_->number());
    if (RootSplitView* const split = controller_.rootSplitView()) {
        split->update();
    }
    controller_.setWindowNeedsUpdate();
}

void SearchCommands::copy() {
    const std::vector<PDFElementRef> elements = controller_.elementSelection().selectionElements();
    if (elements.empty()) {
        return;
    }
    QClipboard* const clipboard = QGuiApplication::clipboard();
    const bool selection = clipboard->supportsSelection();
    // The first element decides the kind of copy: if it is an image, that image alone is copied
    // and any further elements are ignored.
    if (const auto* const image = dynamic_cast<const PDFImage*>(elements.front().get())) {
        const QImage copied = toQImage(*image->originalImage());
        // Returning before the clipboard is touched keeps its present contents when the image
        // cannot be converted.
        if (copied.isNull()) {
            return;
        }
        clipboard->setImage(copied, QClipboard::Clipboard);
        if (selection) {
            clipboard->setImage(copied, QClipboard::Selection);
        }
        return;
    }
    if (!selectionIsText(elements)) {
        return;
    }
    const QString text = QString::fromStdU16String(selectionText(elements));
    clipboard->setText(text, QClipboard::Clipboard);
    if (selection) {
        clipboard->setText(text, QClipboard::Selection);
    }
}

void SearchCommands::showSearch() {
    if (closed_ || !controller_.loadedWindow()) {
        return;
    }
    PdfWindow& window = *controller_.loadedWindow();
    QLineEdit* const field = window.toolbar().searchField();
    QToolBar* const toolbar = window.toolbar().toolbar();
    // Hidden with its toolbar, or pushed into the toolbar's overflow.
    if (field && toolbar && toolbar->isVisibleTo(&window) && field->isVisibleTo(&window)) {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
        return;
    }
    showSearchDialog();
}

void SearchCommands::showSearchDialog() {
    if (closed_ || !controller_.loadedWindow()) {
        return;
    }
    // The sheet is built once and reused. The window owns it, and the QPointer turns null if it is
    // deleted, so a later call builds a new one.
    if (!searchDialog_) {
        searchDialog_ = makeParentOwned<SearchSheet>(controller_.loadedWindow());
        // The modifiers are read when the sheet is confirmed, so holding Shift then steps
        // backwards through an unchanged search.
        searchDialog_->setOkHandler([this](const QString& text) {
            searchProc(text, QGuiApplication::keyboardModifiers());
        });
    }
    searchDialog_->begin();
}

void SearchCommands::closeSearchDialog() {
    if (searchDialog_) {
        // Rejecting closes the sheet without running its OK handler, so no search starts.
        searchDialog_->reject();
    }
}

// closed_ is set first; an analysis notification that arrives later sees it and stops.
void SearchCommands::windowWillClose() {
    closed_ = true;
    dropPending();
    closeSearchDialog();
}

}  // namespace qm
