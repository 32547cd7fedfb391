/*
 * Opens the PDF once on demand and runs one print job at a time. printDocument builds the job from
 * the kept print settings, shows its dialog, and stores the user's choices back into those
 * settings for the next job. The running job is owned here, and printOperation_ being set is what
 * blocks a second one.
 */
#include "application/document/base_pdf_document.h"

#include <QMetaObject>
#include <QPrinter>

#include <utility>

#include "application/window/pdf_window_controller.h"

// The class is not a QObject itself, so context_ stands in as receiver for connections and queued
// calls. Qt drops those when it is destroyed, which keeps lambdas holding `this` from running
// after the document is gone.
BasePDFDocument::BasePDFDocument() : context_(std::make_unique<QObject>()) {}

// The job goes first: it may still read through the provider.
BasePDFDocument::~BasePDFDocument() {
    printOperation_.reset();
}

qm::PdfDocument* BasePDFDocument::pdfDocument() {
    if (!documentTried_) {
        // Set before the attempt, so a failed open is not repeated on the next call.
        documentTried_ = true;
        document_ = qm::PdfDocument::open(pdfDataProvider()).document;
    }
    return document_.get();
}

std::unique_ptr<PrintOperation> BasePDFDocument::printOperationWithSettings(
    const PrintSettings& settings, PrintOperation::Environment environment) {
    const PDFWindowController* const controller = printingWindowController();
    std::optional<std::map<long long, int>> rotations;
    if (controller != nullptr) {
        rotations = controller->pageRotations();
    }
    auto view = std::make_unique<PDFPrintableView>(pdfDataProvider(), std::move(rotations));
    return std::make_unique<PrintOperation>(std::move(view), makePrinter(settings),
                                            std::move(environment));
}

void BasePDFDocument::printDocument(QWidget* parent, PrintOperation::Completion done) {
    if (printOperation_) {
        return;
    }
    printOperation_ = printOperationWithSettings(printSettings_);
    PrintOperation* const operation = printOperation_.get();
    operation->runOperationModalForWindow(
        parent, [this, operation, done = std::move(done)](PrintOperation::Result result) {
            // The next job starts on the paper this one chose.
            printSettings_.pageSize = operation->printer().pageLayout().pageSize();
            printSettings_.orientation = operation->printer().pageLayout().orientation();
            // Released once the job's own call has returned.
            QMetaObject::invokeMethod(
                context_.get(),
                [this, operation] {
                    if (printOperation_.get() == operation) {
                        printOperation_.reset();
                    }
                },
                Qt::QueuedConnection);
            // The release above is only queued, so printOperation_ is still set here and a
            // printDocument call made directly from `done` does nothing.
            if (done) {
                done(result);
            }
        });
    QObject::connect(
        &operation->printPanel(), &QDialog::accepted, context_.get(), [this, operation] {
            const QPrinter& printer = operation->printer();
            // Choosing a real printer clears the name, so the next dialog does not start on an old
            // PDF file. A cancelled dialog never gets here and leaves the name as it was.
            printSettings_.outputFileName = printer.outputFormat() == QPrinter::PdfFormat
                                                ? printer.outputFileName()
                                                : QString();
        });
}

void BasePDFDocument::setPrintOutputFileName(QString fileName) {
    printSettings_.outputFileName = std::move(fileName);
}
