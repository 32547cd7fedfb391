// Rasterises a box of one page into a bitmap of a given pixel size, on the rendering queue.
#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <mutex>

#include "display/render_source.h"
#include "platform/geometry.h"
#include "platform/operation.h"
#include "platform/mupdf/pdf_rasterizer.h"

// Receives the finished image on the rendering queue's thread, at most once, and never after the
// operation saw its cancellation. The image is null when no bitmap could be made.
using PDFDrawingCompletionHandler = std::function<void(const QImage& image)>;

class PDFDrawingOperation final : public qm::Operation {
  public:
    PDFDrawingOperation(std::shared_ptr<RenderSource> source, long long pageIndex, qm::RectD box,
                        qm::SizeD imageSize, PDFDrawingCompletionHandler handler);

    long long pageIndex() const { return pageIndex_; }

    // Identifies the requester for priority changes; read and set on the main thread.
    std::weak_ptr<const void> owner() const;
    void setOwner(std::weak_ptr<const void> owner);

    // Pixel size of the bitmap.
    qm::SizeD imageSize() const;
    void setImageSize(qm::SizeD size);
    // The region of the page (PDF default user space) that fills the bitmap.
    qm::RectD box() const;
    void setBox(qm::RectD box);

  protected:
    void main() override;
    void cancelled() override;

  private:
    const std::shared_ptr<RenderSource> source_;
    const long long pageIndex_;
    const PDFDrawingCompletionHandler handler_;
    qm::RenderCookie cookie_;
    mutable std::mutex mutex_;
    std::weak_ptr<const void> owner_;
    qm::RectD box_;
    qm::SizeD imageSize_;
};
