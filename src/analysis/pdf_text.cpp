/*
 * Holds one character's rectangle and answers the element queries about its area.
 */
#include "analysis/pdf_text.h"

PDFText::PDFText(PDFPageInfoRef pageInfo, char16_t unit, const qm::RectD& rect, bool isAfterNewLine,
                 bool isVertical)
    : pageInfo_(std::move(pageInfo)),
      rect_(rect),
      unit_(unit),
      isAfterNewLine_(isAfterNewLine),
      isVertical_(isVertical) {}

// The rectangle is empty for every view; the character's place on the page comes from rectInPDF.
qm::RectD PDFText::boundsForView(const QObject*) const {
    return {};
}

bool PDFText::isPointInArea(qm::PointD point, const QObject* view) const {
    return isPointInBounds(point, view);
}

std::optional<qm::Path> PDFText::selectAreaForView(const QObject* view) const {
    return boundsPath(view);
}

qm::RectD PDFText::rectInPDF() const {
    return rect_;
}
