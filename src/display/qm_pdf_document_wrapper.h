// The rendering front of one document: the PDF object side (qpdf, main thread), an immutable
// page table that any thread may read, and a serial rendering queue whose operations rasterise
// pages by priority.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <QImage>

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "display/active_page_handler.h"
#include "display/link_annotation.h"
#include "display/pdf_drawing_operation.h"
#include "display/render_source.h"
#include "platform/data_provider.h"
#include "platform/operation_queue.h"
#include "platform/page_table.h"
#include "platform/pdf_document.h"

class QMPDFDocumentWrapper {
  public:
    // `opened`, when given, is the document already read from `provider` by open() on this
    // thread; it is taken instead of reading the structure again. `source`, when given and made
    // on the same provider, is drawn from (its rasteriser may be under way already).
    explicit QMPDFDocumentWrapper(std::shared_ptr<const qm::DataProvider> provider,
                                  std::unique_ptr<qm::PdfDocument> opened = nullptr,
                                  std::shared_ptr<RenderSource> source = nullptr);
    // Cancels every queued drawing and waits for the one in progress.
    virtual ~QMPDFDocumentWrapper();
    QMPDFDocumentWrapper(const QMPDFDocumentWrapper&) = delete;
    QMPDFDocumentWrapper& operator=(const QMPDFDocumentWrapper&) = delete;

    const std::shared_ptr<const qm::DataProvider>& provider() const { return provider_; }
    // Null when the provider's bytes are not a PDF. Main thread only.
    qm::PdfDocument* document() const { return document_.get(); }
    // 1-based; a null handle outside 1 … pages(). Main thread only.
    QPDFObjectHandle pageAt(long long number) const;
    // Boxes and rotations of every page; safe to keep and read on any thread.
    std::shared_ptr<const qm::PageTable> pageTable() const;
    long long pages() const;
    // The catalog's ViewerPreferences › FitWindow; false when missing or not a boolean.
    bool needsFitToWindow() const;
    void reloadDocument();

    void addOperation(std::shared_ptr<qm::Operation> operation);
    void setQueueSuspended(bool suspended);
    bool isQueueSuspended() const { return drawingQueue_.isSuspended(); }
    // Cancels every operation, then waits until all have finished.
    void stopAllOperations();
    // Operations with a living owner get priority 4 when `owners` holds it and -4 otherwise;
    // operations without one keep theirs.
    void gainPriority(const std::unordered_set<const void*>& owners);

    // Pixels per point used for thumbnails; the primary screen's at construction.
    double backingScaleFactor() const { return backingScale_; }
    void setBackingScaleFactor(double scale) { backingScale_ = scale; }

    // A thumbnail of the page's crop box with its longer side `frameSize` points, unrotated.
    void requestThumbnailAtIndex(long long index, double frameSize, std::weak_ptr<const void> owner,
                                 int priority, PDFDrawingCompletionHandler complete);
    // Queues one drawing of `box` of the page at `index` (0-based) into `size` pixels. For an
    // index outside the document nothing is queued and the handle holds no operation.
    virtual std::shared_ptr<ActivePageHandler> requestImageAtPage(
        long long index, qm::RectD box, qm::SizeD size, std::weak_ptr<const void> owner,
        std::shared_ptr<const std::vector<LinkAnnotation>> annotations, int priority,
        PDFDrawingCompletionHandler complete);

    // The tiled form of the request: queues nothing, draws nothing into `forContext`, never
    // calls `complete` and answers none.
    std::shared_ptr<ActivePageHandler> requestImageAtPage(
        long long index, qm::RectD box, qm::SizeD size, std::size_t tileW, std::size_t tileH,
        QImage* forContext, qm::RectD priolityField,
        const std::shared_ptr<const std::vector<LinkAnnotation>>& annotations,
        const PDFDrawingCompletionHandler& complete);

    // The queue's operations, running first.
    std::vector<std::shared_ptr<qm::Operation>> operations() const;

  private:
    void open();

    const std::shared_ptr<const qm::DataProvider> provider_;
    const std::shared_ptr<RenderSource> renderSource_;
    mutable std::recursive_mutex documentMutex_;
    std::unique_ptr<qm::PdfDocument> document_;
    std::shared_ptr<const qm::PageTable> pageTable_;
    double backingScale_;
    // Last, so that it is destroyed (cancelled and joined) first.
    qm::OperationQueue drawingQueue_;
};

// The thumbnail's size in points for a crop box of w × h fitted into a square of `frame`.
qm::SizeD thumbnailSizeFor(double w, double h, double frame);
