/*
 * Owns the open documents and takes each from path to window: an open first looks for a document
 * of the same file, otherwise reads a new one, makes its window and adds it to the list. Failures
 * come back in the outcome, and the menu entry points turn them into alerts and keep the recent
 * list up to date. Closing a window queues closeDocument(), which removes and destroys the
 * document. The chooser and menu installer must be set before the opens that rely on them, and the
 * menu entries do nothing until setInitialized(true).
 */
#include "application/document/quill_document_controller.h"

#include <QAction>
#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "application/document/error_factory.h"
#include "application/shell/recent_documents.h"
#include "application/shell/strings_table.h"
#include "platform/thread_heap.h"

namespace {

QuillDocumentController* sharedInstance = nullptr;

// The path that names the same file however it was spelled; the absolute path when the file
// cannot be resolved.
std::string identityPath(const std::string& path) {
    std::error_code error;
    // Resolves symbolic links but needs the file to exist; a file deleted since falls back to its
    // text alone, "/a/./b.pdf" becoming "/a/b.pdf".
    std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error) {
        resolved = std::filesystem::absolute(path, error).lexically_normal();
    }
    return resolved.string();
}

QString toQString(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

QuillDocumentController::QuillDocumentController(qm::AlertPresenter& alerts)
    : alerts_(alerts), context_(std::make_unique<QObject>()) {
    sharedInstance = this;
}

QuillDocumentController::~QuillDocumentController() {
    // A later controller may have taken the shared place; this one clears it only while it still
    // holds it.
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
    // Done here since context_, declared after the list, would otherwise be destroyed first, while
    // a closing window's callback may still use it.
    documents_.clear();
}

QuillDocumentController* QuillDocumentController::sharedDocumentController() {
    return sharedInstance;
}

void QuillDocumentController::setInitialized(bool initialized) {
    initialized_ = initialized;
    // A QPointer turns null when its action is deleted; such entries go first, as the loop
    // dereferences the rest unchecked.
    std::erase_if(gatedActions_, [](const QPointer<QAction>& a) { return a.isNull(); });
    for (const QPointer<QAction>& action : gatedActions_) {
        action->setEnabled(initialized_);
    }
}

void QuillDocumentController::addGatedAction(QAction* action) {
    if (action == nullptr) {
        return;
    }
    action->setEnabled(validateMenuItem());
    gatedActions_.emplace_back(action);
}

void QuillDocumentController::setFileChooser(std::function<std::optional<std::string>()> chooser) {
    fileChooser_ = std::move(chooser);
}

void QuillDocumentController::setWindowMenuInstaller(std::function<void(QMainWindow&)> installer) {
    windowMenuInstaller_ = std::move(installer);
}

void QuillDocumentController::setDocumentsChangedHandler(std::function<void()> handler) {
    documentsChangedHandler_ = std::move(handler);
}

void QuillDocumentController::openDocument() {
    if (!validateMenuItem() || !fileChooser_) {
        return;
    }
    if (const std::optional<std::string> path = fileChooser_()) {
        openAndPresent(*path, false);
    }
}

void QuillDocumentController::openRecentDocument(const std::string& path) {
    if (!validateMenuItem()) {
        return;
    }
    openAndPresent(path, true);
}

void QuillDocumentController::openAndPresent(const std::string& path, bool fromRecent) {
    const OpenOutcome outcome = openDocumentWithContentsOfPath(path, true);
    if (outcome.error) {
        if (fromRecent) {
            qm::RecentDocuments::remove(toQString(path));
        }
        presentError(*outcome.error);
        return;
    }
    // The document's own path is recorded, not the argument: a file reached again through a
    // symbolic link is noted under the path it was first opened by.
    qm::RecentDocuments::noteOpened(toQString(outcome.document->filePath()));
}

QuillDocumentController::OpenOutcome QuillDocumentController::openDocumentWithContentsOfPath(
    const std::string& path, bool display) {
    OpenOutcome outcome;
    if (NormalPDFDocument* existing = documentForPath(path)) {
        outcome.document = existing;
    } else {
        auto document = std::make_unique<NormalPDFDocument>();
        std::error_code error;
        // Made absolute so that the stored path keeps naming the same file if the working
        // directory changes; the path as given is the fallback.
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (auto failure = document->readFromPath(error ? path : absolute.string())) {
            outcome.error = std::move(failure);
            return outcome;
        }
        NormalPDFDocument* const raw = document.get();
        raw->makeWindowControllers(
            [this, raw] {
                // The window is inside its close event: release it once that has returned.
                QMetaObject::invokeMethod(
                    context_.get(), [this, raw] { closeDocument(raw); }, Qt::QueuedConnection);
            },
            windowMenuInstaller_);
        // Listing it after its window is made is early enough for a close: the callback only
        // queues the work, which looks the document up later from the event loop.
        documents_.push_back(std::move(document));
        outcome.document = raw;
        documentsChanged();
    }
    if (display && outcome.document->windowController()) {
        outcome.document->windowController()->showWindow();
    }
    return outcome;
}

void QuillDocumentController::presentError(const DocumentError& error) {
    qm::Alert alert;
    alert.messageText = error.failureReason;
    alert.informativeText = error.recoverySuggestion;
    alert.buttons = {qm::defaultStrings().text(QStringLiteral("OK"))};
    alert.style = qm::AlertStyle::Warning;
    alerts_.runModal(alert);
}

NormalPDFDocument* QuillDocumentController::documentForWindow(const QMainWindow& window) const {
    for (const auto& document : documents_) {
        const PDFWindowController* const controller = document->windowController();
        if (controller != nullptr && controller->loadedWindow() == &window) {
            return document.get();
        }
    }
    return nullptr;
}

void QuillDocumentController::printDocumentOfWindow(const QMainWindow& window) {
    NormalPDFDocument* const document = documentForWindow(window);
    if (document == nullptr || !document->validateUserInterfaceItem()) {
        return;
    }
    QWidget* const parent = document->windowController()->loadedWindow();
    document->setPrintOutputFileName(printOutputFileName_);
    document->printDocument(parent, [this, document](PrintOperation::Result result) {
        // Taken back before the result is examined, so a failed job updates the session's file
        // name too.
        printOutputFileName_ = document->printOutputFileName();
        if (result != PrintOperation::Result::Failed) {
            return;
        }
        // With its code line as an open failure gives it.
        presentError(ErrorFactory::errorWithMessage(
            qm::localizedString(QStringLiteral("print_failed_error")), kPrintFailedCode));
    });
}

void QuillDocumentController::closeDocument(const NormalPDFDocument* document) {
    // The pointer is only compared here, so a second queued close of a document already gone finds
    // nothing and returns.
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [document](const auto& d) { return d.get() == document; });
    if (it == documents_.end()) {
        return;
    }
    // Out of the list first, so that nothing reaches it while it is destroyed.
    std::unique_ptr<NormalPDFDocument> closing = std::move(*it);
    documents_.erase(it);
    closing.reset();
    // Runs after the document is destroyed, when its memory has been freed and can be handed back.
    qm::releaseFreedHeap();
    documentsChanged();
}

void QuillDocumentController::closeAllDocuments() {
    while (!documents_.empty()) {
        closeDocument(documents_.back().get());
    }
}

NormalPDFDocument* QuillDocumentController::documentForPath(const std::string& path) const {
    // Both sides are resolved at the time of asking, so with "/a" a plain directory, "/a/../b.pdf"
    // matches an open "/b.pdf". The cost is a file system lookup for each document compared.
    const std::string wanted = identityPath(path);
    for (const auto& document : documents_) {
        if (identityPath(document->filePath()) == wanted) {
            return document.get();
        }
    }
    return nullptr;
}

void QuillDocumentController::documentsChanged() {
    if (documentsChangedHandler_) {
        documentsChangedHandler_();
    }
}
