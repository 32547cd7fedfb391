/*
 * Prepares one page at a time for a sheet of paper and paints it. rectForPage leaves the page
 * number, trim box and layout in the view, and drawRect takes the turn and the blank state from
 * that stored layout. A page must therefore be drawn before the next one is prepared.
 */
#include "application/printing/pdf_printable_view.h"

#include <QPainter>

#include <utility>

#include "display/qm_pdf_document_wrapper.h"

PDFPrintableView::PDFPrintableView(std::shared_ptr<const qm::DataProvider> provider,
                                   std::optional<std::map<long long, int>> rotations)
    : _documentWrapper(std::make_shared<QMPDFDocumentWrapper>(std::move(provider))),
      _pageRotations(std::move(rotations)) {}

PDFPrintableView::~PDFPrintableView() = default;

long long PDFPrintableView::knowsPageRange() const {
    return _documentWrapper->pages();
}

qm::RectD PDFPrintableView::rectForPage(long long number, const PrintPaper& paper) {
    preparedPage_ = number;
    trimBox_.reset();
    const auto table = _documentWrapper->pageTable();
    // Pages count from 1 and the table from 0. The test keeps page 0 from becoming a huge unsigned
    // index.
    const qm::PageGeometry* const geometry =
        number >= 1 ? table->at(static_cast<std::size_t>(number - 1)) : nullptr;

    qm::PrintPageInput input;
    input.autoRotate = isAutoRotate();
    input.paperOrientation = paper.orientation;
    input.paperSize = paper.size;
    input.scalingFactor = scalingFactor_;
    if (geometry != nullptr) {
        const qm::RectD trim = geometry->trimBox.standardized();
        input.trimSize = trim.size;
        input.displayedRotation =
            qm::displayedRotationOf(_pageRotations, number, geometry->rotation);
        trimBox_ = trim;
    }
    layout_ = qm::layoutPrintPage(input);
    // An existing page can also be laid out as blank. Dropping its trim box tells PrintOperation
    // to request no image for it.
    if (layout_.blank) {
        trimBox_.reset();
    }
    return layout_.rect;
}

void PDFPrintableView::drawRect(QPainter& painter, const qm::RectD& placed,
                                const QImage& image) const {
    const QRectF target(placed.minX(), placed.minY(), placed.width(), placed.height());
    painter.save();
    painter.fillRect(target, Qt::white);
    if (!image.isNull() && !layout_.blank) {
        // The image is the page unturned: draw it about the centre with the prepared turn.
        const bool sideways = layout_.drawRotation % 180 != 0;
        // The image is drawn before the turn, so a quarter turn swaps the sides: for a 200 by 300
        // target turned by 90 degrees it is drawn 300 wide and 200 high, and covers the target
        // once turned.
        const double w = sideways ? target.height() : target.width();
        const double h = sideways ? target.width() : target.height();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Printed pages keep every pixel: no lossy compression of the page image.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.translate(target.center());
        painter.rotate(layout_.drawRotation);
        painter.drawImage(QRectF(-w / 2, -h / 2, w, h), image);
    }
    painter.restore();
}
