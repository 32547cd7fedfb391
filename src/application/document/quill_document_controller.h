// The viewer's document architecture: opens PDF files (Open with a file dialog, Open Recent),
// keeps one document per file, closes documents with their windows and shows open failures as
// alerts. Open and Open Recent stay disabled until the controller is initialised.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/document/document_error.h"
#include "application/document/normal_pdf_document.h"
#include "application/shell/alert.h"

class QAction;
class QMainWindow;

class QuillDocumentController {
  public:
    struct OpenOutcome {
        NormalPDFDocument* document = nullptr;  // owned by the controller
        std::optional<DocumentError> error;
    };

    // The code on the alert of a print job that could not be done.
    static constexpr int kPrintFailedCode = 3;

    // Becomes the shared instance.
    explicit QuillDocumentController(qm::AlertPresenter& alerts);
    ~QuillDocumentController();
    QuillDocumentController(const QuillDocumentController&) = delete;
    QuillDocumentController& operator=(const QuillDocumentController&) = delete;

    // The instance made last and still alive; null before one exists.
    static QuillDocumentController* sharedDocumentController();

    bool initialized() const { return initialized_; }
    // Also enables or disables the gated menu actions.
    void setInitialized(bool initialized);
    // The answer for Open and Open Recent.
    bool validateMenuItem() const { return initialized_; }
    // An action (or a submenu's action) that follows validateMenuItem(), shortcut included.
    void addGatedAction(QAction* action);

    // Answers the path chosen in an open dialog, or nothing when cancelled.
    void setFileChooser(std::function<std::optional<std::string>()> chooser);
    // Gives a new document window its menus.
    void setWindowMenuInstaller(std::function<void(QMainWindow&)> installer);
    // Runs after a document was added or removed.
    void setDocumentsChangedHandler(std::function<void()> handler);

    // Open…: asks for a file and opens it; failures are presented.
    void openDocument();
    // An Open Recent item; failures are presented and drop the entry.
    void openRecentDocument(const std::string& path);
    // Opens `path` (or finds the document already open for it) and, with `display`, shows its
    // window. Failures are answered, not presented.
    OpenOutcome openDocumentWithContentsOfPath(const std::string& path, bool display);
    void presentError(const DocumentError& error);

    // Print… in `window`: prints the document shown in it, its dialog starting on the file the
    // session last printed to; a failure to print is presented as an open failure is.
    void printDocumentOfWindow(const QMainWindow& window);
    NormalPDFDocument* documentForWindow(const QMainWindow& window) const;

    void closeDocument(const NormalPDFDocument* document);
    void closeAllDocuments();
    const std::vector<std::unique_ptr<NormalPDFDocument>>& documents() const { return documents_; }

  private:
    void openAndPresent(const std::string& path, bool fromRecent);
    NormalPDFDocument* documentForPath(const std::string& path) const;
    void documentsChanged();

    qm::AlertPresenter& alerts_;
    bool initialized_ = false;
    std::vector<QPointer<QAction>> gatedActions_;
    std::function<std::optional<std::string>()> fileChooser_;
    std::function<void(QMainWindow&)> windowMenuInstaller_;
    std::function<void()> documentsChangedHandler_;
    std::vector<std::unique_ptr<NormalPDFDocument>> documents_;
    // The PDF file the last print dialog of the session was accepted with, where every
    // document's next one starts; empty: a printer.
    QString printOutputFileName_;
    // Context of deferred closes; they are dropped with the controller.
    std::unique_ptr<QObject> context_;
};
