/*
 * Gives the base answers of an element: zero rectangles, no hit and no path. The two bounds
 * helpers call boundsForView virtually, so a subclass that overrides it changes both its point
 * test and its path.
 */
#include "analysis/text/pdf_element.h"

qm::RectD PDFElement::boundsForView(const QObject*) const {
    return {};
}

bool PDFElement::isPointInArea(qm::PointD, const QObject*) const {
    return false;
}

std::optional<qm::Path> PDFElement::selectAreaForView(const QObject*) const {
    return std::nullopt;
}

qm::RectD PDFElement::rectInPDF() const {
    return {};
}

bool PDFElement::isPointInBounds(qm::PointD point, const QObject* view) const {
    return pointInRect(point, boundsForView(view));
}

qm::Path PDFElement::boundsPath(const QObject* view) const {
    qm::Path path;
    path.addRect(boundsForView(view));
    return path;
}

bool PDFElement::pointInRect(qm::PointD point, const qm::RectD& rect) {
    // Written as negated comparisons so that a NaN width or height is turned away too.
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) {
        return false;
    }
    return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width &&
           point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height;
}
