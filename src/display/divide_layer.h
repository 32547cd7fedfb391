// A page layer with an off-screen back buffer: a bitmap drawn into apart from the layer, whose
// current state transfer() shows as the layer's contents. Whoever makes the buffer hands it
// over with setBackBuffer(); the layer owns it from then on.
#pragma once

#include <QImage>

#include <memory>
#include <optional>
#include <vector>

#include "display/active_page_handler.h"
#include "display/link_annotation.h"
#include "display/page_layer.h"
#include "display/pdf_drawing_operation.h"
#include "platform/geometry.h"

class QMPDFDocumentWrapper;

class DivideLayer : public PageLayer {
  public:
    // The back buffer's pixel format: 32-bit, alpha first and premultiplied.
    static constexpr QImage::Format kBackBufferFormat = QImage::Format_ARGB32_Premultiplied;

    // The back buffer, none before one is handed over and after clean().
    QImage* backBuffer() { return m_back_buffer ? &*m_back_buffer : nullptr; }
    // Takes `buffer` as the back buffer, converted to the back buffer's format; a null image
    // leaves none.
    void setBackBuffer(const QImage& buffer);

    // The layer's contents become an image of what the back buffer holds now; later drawing
    // into the buffer leaves them as they are. Without a back buffer the contents go.
    void transfer();
    // Releases the back buffer.
    void clean();
    // The render request of this layer: starts nothing, calls nothing and answers none.
    std::shared_ptr<ActivePageHandler> requestRenderWithRenderer(
        const std::shared_ptr<QMPDFDocumentWrapper>& renderer, long long atPage, qm::RectD box,
        qm::SizeD size, const std::shared_ptr<const std::vector<LinkAnnotation>>& anntations,
        qm::RectD priorityField, const PDFDrawingCompletionHandler& complete);

  private:
    std::optional<QImage> m_back_buffer;
};
