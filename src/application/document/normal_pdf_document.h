// The viewer's PDF document: probes the file when read and keeps the one descriptor it opened,
// through which every later read of the document goes.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "application/document/base_pdf_document.h"
#include "application/document/document_error.h"
#include "application/document/link_reader.h"
#include "application/window/pdf_window_controller.h"
#include "display/render_source.h"
#include "platform/data_provider.h"
#include "platform/pdf_document.h"

class QMainWindow;
class QTimer;

class NormalPDFDocument final : public BasePDFDocument {
  public:
    NormalPDFDocument() = default;
    ~NormalPDFDocument() override;

    // Opens the file once and checks that it is an unlocked PDF. A directory, FIFO, device or
    // unreadable file counts as no PDF. On failure nothing stays open.
    std::optional<DocumentError> readFromPath(const std::string& path);

    // Creates the document's window; `onWindowClosed` runs when the user closes it. `dressWindow`
    // (menus) runs on the loaded window before the document is set up in it, so that the first
    // fit sees the final page area. The document is set up in the window at once, unless its
    // file is large and its page list still being read: then once it has been read, the window
    // showing and answering meanwhile.
    void makeWindowControllers(std::function<void()> onWindowClosed,
                               const std::function<void(QMainWindow&)>& dressWindow = {});

    std::shared_ptr<const qm::DataProvider> pdfDataProvider() override;

    const std::string& filePath() const { return filePath_; }
    // Whether the window waits for the page list before it shows the document.
    bool isWaitingForPages() const { return pagesPoll_ != nullptr; }
    PDFWindowController* windowController() const { return pdfWindowController_.get(); }

  protected:
    const PDFWindowController* printingWindowController() const override {
        return pdfWindowController_.get();
    }

  private:
    // Files declaring more objects than this have their page list awaited without blocking.
    static constexpr std::size_t kObjectsReadInline = 5000;

    void setUpWindowDocument();
    // Stops reading ahead for a window that never took the source.
    void dropPagesSource();

    std::string filePath_;
    // The descriptor opened by the probe; released (and closed once no reader holds it) with the
    // document.
    std::shared_ptr<qm::FileDataProvider> fileHandle_;
    // What the probe read, handed to the window so that it does not read it again; its pages
    // and the destinations, read meanwhile on other threads while the window is made.
    std::unique_ptr<qm::PdfDocument> probedDocument_;
    std::future<qm::PdfDocument::Pages> probedPages_;
    std::unique_ptr<LinkReader> links_;
    // What the window draws the pages from, its first page read ahead while the window is made.
    std::shared_ptr<RenderSource> pages_;
    // Polls for the page list of a long document while the window shows.
    std::unique_ptr<QTimer> pagesPoll_;
    // Declared last so that the window goes before the provider.
    std::unique_ptr<PDFWindowController> pdfWindowController_;
};
