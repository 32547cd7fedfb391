/*
 * Renders one page into an image and hands it to the completion handler. Box, image size and owner
 * can be changed from other threads, so their accessors share one mutex. main copies the box and
 * size up front and works on the copies, so a later setter does not affect a render under way.
 * Cancelling suppresses the handler at each check.
 */
#include "display/pdf_drawing_operation.h"

#include "platform/bitmap_size.h"

PDFDrawingOperation::PDFDrawingOperation(std::shared_ptr<RenderSource> source, long long pageIndex,
                                         qm::RectD box, qm::SizeD imageSize,
                                         PDFDrawingCompletionHandler handler)
    : source_(std::move(source)),
      pageIndex_(pageIndex),
      handler_(std::move(handler)),
      box_(box),
      imageSize_(imageSize) {}

std::weak_ptr<const void> PDFDrawingOperation::owner() const {
    const std::lock_guard lock(mutex_);
    return owner_;
}

void PDFDrawingOperation::setOwner(std::weak_ptr<const void> owner) {
    const std::lock_guard lock(mutex_);
    owner_ = std::move(owner);
}

qm::SizeD PDFDrawingOperation::imageSize() const {
    const std::lock_guard lock(mutex_);
    return imageSize_;
}

void PDFDrawingOperation::setImageSize(qm::SizeD size) {
    const std::lock_guard lock(mutex_);
    imageSize_ = size;
}

qm::RectD PDFDrawingOperation::box() const {
    const std::lock_guard lock(mutex_);
    return box_;
}

void PDFDrawingOperation::setBox(qm::RectD box) {
    const std::lock_guard lock(mutex_);
    box_ = box;
}

void PDFDrawingOperation::cancelled() {
    // The render call gets this same cookie, so an abort can reach a rendering already in
    // progress.
    cookie_.abort();
}

void PDFDrawingOperation::main() {
    if (isCancelled() || !handler_) {
        return;
    }
    const qm::RectD box = this->box().standardized();
    const qm::SizeD size = imageSize();
    const auto bitmap = qm::bitmapSizeFor(size);
    QImage image;
    // An empty box would lead to a division by zero below; it is skipped and the image stays null.
    if (bitmap && !box.isEmpty() && box.width() > 0 && box.height() > 0) {
        // Each axis scales on its own, so a size of another aspect ratio stretches the page.
        const double scaleX = size.width * bitmap->scale / box.width();
        // A 600 by 800 box drawn at 1200 by 800 with bitmap scale 1 gives factors 2 and 1.
        const double scaleY = size.height * bitmap->scale / box.height();
        qm::PdfRasterizer* rasterizer = source_->rasterizer();
        // Checked again because cancellation may have come while the rasterizer was being fetched.
        if (isCancelled()) {
            return;
        }
        if (rasterizer && pageIndex_ < rasterizer->pageCount()) {
            image = rasterizer->render(static_cast<int>(pageIndex_), box, bitmap->width,
                                       bitmap->height, scaleX, scaleY, &cookie_);
        }
    }
    if (isCancelled()) {
        return;
    }
    // A null image reports that nothing could be rendered, for example for a page index past the
    // end; a cancelled operation makes no call at all.
    handler_(image);
}
