/*
 * Opens a PDF in two stages. readFromPath probes the file, starts reading its pages on another
 * thread and collects its destinations; makeWindowControllers later passes all of that to a new
 * window. The probe and the destinations are moved into the window, while the file handle stays
 * here and is shared with it.
 */
#include "application/normal_pdf_document.h"

#include <system_error>
#include <utility>

#include "application/error_factory.h"
#include "application/strings_table.h"

NormalPDFDocument::~NormalPDFDocument() {
    // The window and whatever reads through the provider go first.
    pdfWindowController_.reset();
}

std::optional<DocumentError> NormalPDFDocument::readFromPath(const std::string& path) {
    file_.emplace(path, qm::localizedString(QStringLiteral("pdf_file_type_description")));
    filePath_ = path;
    // Results of an earlier read go first, so a failed read cannot leave the previous file's
    // handle or probe in place.
    fileHandle_.reset();
    probedDocument_.reset();
    probedPages_ = {};
    destinations_ = {};

    auto handle = qm::FileDataProvider::open(path);
    if (!handle) {
        return ErrorFactory::errorOfInvalidFormat();
    }
    qm::PdfDocument::OpenResult probe = qm::PdfDocument::openWithoutPages(handle);
    switch (probe.error) {
        case qm::PdfDocument::OpenError::None:
            break;
        case qm::PdfDocument::OpenError::PasswordLocked:
            return ErrorFactory::errorOfInvalidPDFConfiguration();
        case qm::PdfDocument::OpenError::NotPdf:
            return ErrorFactory::errorOfInvalidFormat();
    }
    // Set only after the probe succeeded: after an error pdfDataProvider() answers null.
    fileHandle_ = std::move(handle);
    probedDocument_ = std::move(probe.document);
    try {
        // The task gets its own copy of the handle, which keeps the file's bytes available while
        // it runs.
        probedPages_ = std::async(std::launch::async, &qm::PdfDocument::readPages, fileHandle_);
    } catch (const std::system_error&) {
        // No thread to spare: the probe walks the page tree itself when the window takes it.
    }
    destinations_ = pdf::read_destinations(fileHandle_);
    return std::nullopt;
}

void NormalPDFDocument::makeWindowControllers(
    std::function<void()> onWindowClosed, const std::function<void(QMainWindow&)>& dressWindow) {
    // Does nothing while a window exists or before a path was read.
    if (pdfWindowController_ || !file_) {
        return;
    }
    pdfWindowController_ = std::make_unique<PDFWindowController>(std::move(onWindowClosed));
    qm::PdfWindow& window = pdfWindowController_->window();
    if (dressWindow) {
        dressWindow(window);
    }
    // The window's own menus go beside the application's.
    pdfWindowController_->installWindowMenus();
    pdfWindowController_->setOriginalFile(*file_);
    // get() waits for the page read to finish. The pages must be adopted before the probe is moved
    // away below.
    if (probedDocument_) {
        probedDocument_->adoptPages(probedPages_.valid() ? probedPages_.get()
                                                         : qm::PdfDocument::Pages{});
    }
    pdfWindowController_->setPDFDataProvider(pdfDataProvider(), std::move(probedDocument_),
                                             std::move(destinations_));
}

std::shared_ptr<const qm::DataProvider> NormalPDFDocument::pdfDataProvider() {
    return fileHandle_;
}
