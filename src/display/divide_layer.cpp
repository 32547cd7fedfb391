#include "display/divide_layer.h"

void DivideLayer::setBackBuffer(const QImage& buffer) {
    if (buffer.isNull()) {
        m_back_buffer.reset();
        return;
    }
    m_back_buffer = buffer.convertToFormat(kBackBufferFormat);
}

void DivideLayer::transfer() {
    // A deep copy: the contents must not follow later drawing into the buffer.
    contents = m_back_buffer ? m_back_buffer->copy() : QImage();
}

void DivideLayer::clean() {
    m_back_buffer.reset();
}

std::shared_ptr<ActivePageHandler> DivideLayer::requestRenderWithRenderer(
    const std::shared_ptr<QMPDFDocumentWrapper>& /*renderer*/, long long /*atPage*/,
    qm::RectD /*box*/, qm::SizeD /*size*/,
    const std::shared_ptr<const std::vector<LinkAnnotation>>& /*anntations*/,
    qm::RectD /*priorityField*/, const PDFDrawingCompletionHandler& /*complete*/) {
    return nullptr;
}
