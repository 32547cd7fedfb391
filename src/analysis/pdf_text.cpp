#include "analysis/pdf_text.h"

PDFText::PDFText(PDFPageInfoRef pageInfo, std::u16string string, const qm::RectD& rect,
                 bool isAfterNewLine, bool isVertical)
    : pageInfo_(std::move(pageInfo)),
      string_(std::move(string)),
      rect_(rect),
      isAfterNewLine_(isAfterNewLine),
      isVertical_(isVertical) {}

qm::RectD PDFText::boundsForView(const QObject*) const {
    return {};
}

bool PDFText::isPointInArea(qm::PointD point, const QObject* view) const {
    return pointInRect(point, boundsForView(view));
}

std::optional<QPainterPath> PDFText::selectAreaForView(const QObject* view) const {
    const qm::RectD r = boundsForView(view);
    QPainterPath path;
    path.addRect(r.origin.x, r.origin.y, r.size.width, r.size.height);
    return path;
}

qm::RectD PDFText::rectInPDF() const {
    return rect_;
}
