// The document side shared by the viewer's PDF documents: the opened file's record, a PDF
// document object made on first use from the subclass's data provider, and printing.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "application/document/original_file.h"
#include "application/printing/print_operation.h"
#include "application/printing/print_settings.h"
#include "platform/data_provider.h"
#include "platform/pdf_document.h"

class PDFWindowController;
class QWidget;

class BasePDFDocument {
  public:
    BasePDFDocument();
    virtual ~BasePDFDocument();
    BasePDFDocument(const BasePDFDocument&) = delete;
    BasePDFDocument& operator=(const BasePDFDocument&) = delete;

    // The byte source every reader of the document shares; made once.
    virtual std::shared_ptr<const qm::DataProvider> pdfDataProvider() = 0;

    // Made once from pdfDataProvider(); null when its bytes do not open as a PDF. Main thread.
    qm::PdfDocument* pdfDocument();

    const std::optional<OriginalFile>& file() const { return file_; }

    // A document enables every item it is asked about: printing is always possible.
    bool validateUserInterfaceItem() const { return true; }

    // A print job over every page, turned as the document's window shows them (each page's own
    // rotation when it has no window), with the options tab in its dialog.
    std::unique_ptr<PrintOperation> printOperationWithSettings(
        const PrintSettings& settings, PrintOperation::Environment environment = {});

    // Print…: the print dialog modal to `parent`, then the job; `done` gets the outcome. While a
    // job runs, another Print… does nothing.
    void printDocument(QWidget* parent, PrintOperation::Completion done = {});
    // The PDF file the next print dialog starts on; empty: a printer. A dialog accepted sets it
    // to what it was accepted with.
    const QString& printOutputFileName() const { return printSettings_.outputFileName; }
    void setPrintOutputFileName(QString fileName);
    PrintOperation* printOperation() const { return printOperation_.get(); }

  protected:
    // The document's window, whose rotations a print job takes; none by default.
    virtual const PDFWindowController* printingWindowController() const { return nullptr; }

    std::optional<OriginalFile> file_;

  private:
    std::unique_ptr<qm::PdfDocument> document_;
    bool documentTried_ = false;
    PrintSettings printSettings_;
    // Context of the deferred release of a finished job.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<PrintOperation> printOperation_;
};
