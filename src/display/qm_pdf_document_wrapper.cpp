/*
 * Ties one document's object side to a queue that draws its pages. A thumbnail request turns a
 * page's crop box into a pixel size and passes it to requestImageAtPage, which queues a
 * PDFDrawingOperation; the result arrives through the completion handler. Those operations draw
 * from renderSource_, which stays the same for the wrapper's lifetime, while document_ and
 * pageTable_ are replaced on a reload, under documentMutex_. Page indexes in requests are 0-based,
 * unlike the numbers given to pageAt.
 */
#include "display/qm_pdf_document_wrapper.h"

#include "platform/screen_info.h"

// A given source is kept only when it holds the very same provider object; otherwise a new one is
// made, so that drawings and page table come from the same bytes.
QMPDFDocumentWrapper::QMPDFDocumentWrapper(std::shared_ptr<const qm::DataProvider> provider,
                                           std::unique_ptr<qm::PdfDocument> opened,
                                           std::shared_ptr<RenderSource> source)
    : provider_(std::move(provider)),
      renderSource_(source && source->provider() == provider_
                        ? std::move(source)
                        : std::make_shared<RenderSource>(provider_)),
      backingScale_(qm::mainScreenBackingScaleFactor()) {
    // A document from another provider or without a page table is not taken, and the structure is
    // read afresh.
    if (opened && opened->provider() == provider_ && opened->pageTable()) {
        document_ = std::move(opened);
        pageTable_ = document_->pageTable();
    } else {
        open();
    }
}

// A reading ahead on its own thread is told to stop but not waited for; it holds its own share of
// the source.
QMPDFDocumentWrapper::~QMPDFDocumentWrapper() {
    stopAllOperations();
}

void QMPDFDocumentWrapper::open() {
    auto result = qm::PdfDocument::open(provider_);
    document_ = std::move(result.document);
    // Without a document the table is empty rather than null, so lookups need no separate case for
    // an unreadable file.
    pageTable_ = document_ ? document_->pageTable() : std::make_shared<const qm::PageTable>();
}

// Pointers obtained from document() are invalid afterwards, while page tables already handed out
// stay alive through their shared ownership. The rasteriser in renderSource_ is not reopened.
void QMPDFDocumentWrapper::reloadDocument() {
    const std::lock_guard lock(documentMutex_);
    document_.reset();
    open();
}

QPDFObjectHandle QMPDFDocumentWrapper::pageAt(long long number) const {
    const std::lock_guard lock(documentMutex_);
    return document_ ? document_->page(number) : QPDFObjectHandle::newNull();
}

std::shared_ptr<const qm::PageTable> QMPDFDocumentWrapper::pageTable() const {
    const std::lock_guard lock(documentMutex_);
    return pageTable_;
}

long long QMPDFDocumentWrapper::pages() const {
    const std::lock_guard lock(documentMutex_);
    return document_ ? static_cast<long long>(document_->pageCount()) : 0;
}

bool QMPDFDocumentWrapper::needsFitToWindow() const {
    const std::lock_guard lock(documentMutex_);
    if (!document_) {
        return false;
    }
    return document_->catalogFacts().fitWindow.value_or(false);
}

void QMPDFDocumentWrapper::addOperation(std::shared_ptr<qm::Operation> operation) {
    drawingQueue_.addOperation(std::move(operation));
}

void QMPDFDocumentWrapper::setQueueSuspended(bool suspended) {
    drawingQueue_.setSuspended(suspended);
}

void QMPDFDocumentWrapper::stopAllOperations() {
    // A drawing waiting for the reading ahead need not wait for all of it.
    renderSource_->stopPreparing();
    drawingQueue_.cancelAllOperations();
    drawingQueue_.waitUntilAllOperationsAreFinished();
}

void QMPDFDocumentWrapper::gainPriority(const std::unordered_set<const void*>& owners) {
    for (const auto& operation : drawingQueue_.operations()) {
        const auto drawing = std::dynamic_pointer_cast<PDFDrawingOperation>(operation);
        if (!drawing) {
            continue;
        }
        // Holding the locked owner during the lookup keeps its address from being reused by
        // another object. Owners are compared by address alone.
        const auto owner = drawing->owner().lock();
        if (!owner) {
            continue;
        }
        drawing->setQueuePriority(owners.contains(owner.get()) ? qm::kPriorityHigh
                                                               : qm::kPriorityLow);
    }
}

// The smaller ratio wins, so the box fits whole. For 600 × 800 in a frame of 160 the ratios are
// 0.267 and 0.2, giving 120 × 160.
qm::SizeD thumbnailSizeFor(double w, double h, double frame) {
    const double sx = frame / w;
    const double sy = frame / h;
    if (sy > sx) {
        return {frame, sx * h};
    }
    return {sy * w, frame};
}

void QMPDFDocumentWrapper::requestThumbnailAtIndex(long long index, double frameSize,
                                                   std::weak_ptr<const void> owner, int priority,
                                                   PDFDrawingCompletionHandler complete) {
    // The local share keeps `page` valid even if a reload replaces the member meanwhile.
    const auto table = pageTable();
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    const qm::PageGeometry* page =
        index >= 0 ? table->at(static_cast<std::size_t>(index)) : nullptr;
    if (!page) {
        return;
    }
    const qm::RectD crop = page->cropBox;
    const qm::SizeD points = thumbnailSizeFor(crop.width(), crop.height(), frameSize);
    // A thumbnail of 120 × 160 points at a backing scale of 2 becomes 240 × 320 pixels.
    const qm::SizeD pixels{points.width * backingScale_, points.height * backingScale_};
    // This calls the virtual overload, so an override in a subclass receives thumbnail requests
    // too. The returned handle is dropped, as the queue has its own share of the operation.
    requestImageAtPage(index, crop, pixels, std::move(owner), nullptr, priority,
                       std::move(complete));
}

std::shared_ptr<ActivePageHandler> QMPDFDocumentWrapper::requestImageAtPage(
    long long index, qm::RectD box, qm::SizeD size, std::weak_ptr<const void> owner,
    std::shared_ptr<const std::vector<LinkAnnotation>> annotations, int priority,
    PDFDrawingCompletionHandler complete) {
    auto handler = std::make_shared<ActivePageHandler>();
    handler->annots = std::move(annotations);
    // An empty `complete` also queues nothing. The caller still gets a handle with its
    // annotations, not null.
    if (index < 0 || index >= pages() || !complete) {
        return handler;
    }
    auto operation =
        std::make_shared<PDFDrawingOperation>(renderSource_, index, box, size, std::move(complete));
    // Priority and owner are set before the operation enters the queue, where it can be picked up
    // and seen by gainPriority.
    operation->setQueuePriority(priority);
    operation->setOwner(std::move(owner));
    // The handle gets its copy before the move below empties `operation`.
    handler->renderingOperations.push_back(operation);
    drawingQueue_.addOperation(std::move(operation));
    return handler;
}

std::shared_ptr<ActivePageHandler> QMPDFDocumentWrapper::requestImageAtPage(
    long long /*index*/, qm::RectD /*box*/, qm::SizeD /*size*/, std::size_t /*tileW*/,
    std::size_t /*tileH*/, QImage* /*forContext*/, qm::RectD /*priolityField*/,
    const std::shared_ptr<const std::vector<LinkAnnotation>>& /*annotations*/,
    const PDFDrawingCompletionHandler& /*complete*/) {
    return nullptr;
}

std::vector<std::shared_ptr<qm::Operation>> QMPDFDocumentWrapper::operations() const {
    return drawingQueue_.operations();
}
