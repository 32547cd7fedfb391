#include "application/document/normal_pdf_document.h"

#include <QTimer>

#include <chrono>
#include <utility>

#include "application/document/error_factory.h"
#include "application/shell/strings_table.h"
#include "platform/detached_threads.h"
#include "platform/thread_heap.h"

namespace {

constexpr std::chrono::milliseconds kPagesPollInterval{5};

}  // namespace

NormalPDFDocument::~NormalPDFDocument() {
    pagesPoll_.reset();
    dropPagesSource();
    // The window and whatever reads through the provider go first.
    pdfWindowController_.reset();
}

std::optional<DocumentError> NormalPDFDocument::readFromPath(const std::string& path) {
    file_.emplace(path, qm::localizedString(QStringLiteral("pdf_file_type_description")));
    filePath_ = path;
    fileHandle_.reset();
    probedDocument_.reset();
    probedPages_ = {};
    pagesPoll_.reset();
    links_.reset();
    dropPagesSource();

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
    fileHandle_ = std::move(handle);
    probedDocument_ = std::move(probe.document);
    // Not joined: a window closed before the pages are read leaves the thread to finish.
    auto pages = std::make_shared<std::promise<qm::PdfDocument::Pages>>();
    probedPages_ = pages->get_future();
    const bool manyObjects = probedDocument_->declaredObjectCount() > kObjectsReadInline;
    if (!qm::startDetachedThread([pages, provider = fileHandle_, manyObjects] {
            qm::PdfDocument::readPages(
                provider, [&](qm::PdfDocument::Pages read) { pages->set_value(std::move(read)); });
            // The document read for them, gone now, took tens of megabytes on a file of many
            // objects: handed back before the window's other readers grow theirs.
            if (manyObjects) {
                qm::releaseFreedHeap();
            }
        })) {
        // No thread to spare: the probe walks the page tree itself when the window takes it.
        probedPages_ = {};
    }
    // Released by the window once its first page shows.
    links_ = std::make_unique<LinkReader>(fileHandle_, LinkReader::Start::held);
    // The first page is drawn as soon as the window asks for it: MuPDF reads it meanwhile.
    pages_ = std::make_shared<RenderSource>(fileHandle_);
    RenderSource::prepareAhead(pages_, 0);
    return std::nullopt;
}

void NormalPDFDocument::makeWindowControllers(
    std::function<void()> onWindowClosed, const std::function<void(QMainWindow&)>& dressWindow) {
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
    // Told by the trailer, which is read already: the catalog may sit in an object stream that
    // would be read whole here.
    const bool longDocument =
        probedDocument_ && probedDocument_->declaredObjectCount() > kObjectsReadInline;
    if (!longDocument || !probedPages_.valid() ||
        probedPages_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        setUpWindowDocument();
        return;
    }
    pagesPoll_ = std::make_unique<QTimer>();
    pagesPoll_->setInterval(kPagesPollInterval);
    QObject::connect(pagesPoll_.get(), &QTimer::timeout, [this] {
        if (probedPages_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            // Deleted later: this runs inside the timer's own signal.
            QTimer* const poll = pagesPoll_.release();
            poll->stop();
            poll->deleteLater();
            setUpWindowDocument();
        }
    });
    pagesPoll_->start();
}

void NormalPDFDocument::setUpWindowDocument() {
    if (probedDocument_) {
        probedDocument_->adoptPages(probedPages_.valid() ? probedPages_.get()
                                                         : qm::PdfDocument::Pages{});
    }
    pdfWindowController_->setPDFDataProvider(pdfDataProvider(), std::move(probedDocument_),
                                             std::move(links_), std::move(pages_));
}

void NormalPDFDocument::dropPagesSource() {
    if (pages_) {
        pages_->stopPreparing();
        pages_.reset();
    }
}

std::shared_ptr<const qm::DataProvider> NormalPDFDocument::pdfDataProvider() {
    return fileHandle_;
}
