// Base of the positioned elements of a page. Rectangles lie in the space the text matrices map
// onto (PDF page space); elements do not map them into a view, so the view-space operations
// answer the zero rectangle.
#pragma once

#include <memory>
#include <optional>

#include "platform/geometry.h"
#include "platform/path.h"

class QObject;

class PDFElement {
  public:
    virtual ~PDFElement() = default;

    virtual qm::RectD boundsForView(const QObject* view) const;
    virtual bool isPointInArea(qm::PointD point, const QObject* view) const;
    // None for the base element.
    virtual std::optional<qm::Path> selectAreaForView(const QObject* view) const;
    virtual qm::RectD rectInPDF() const;

  protected:
    PDFElement() = default;
    PDFElement(const PDFElement&) = default;
    PDFElement& operator=(const PDFElement&) = default;

    // Containment with the minimum edges inside and the maximum edges outside; never inside a
    // rectangle of zero or negative size.
    static bool pointInRect(qm::PointD point, const qm::RectD& rect);
    // For elements whose area is their bounds: the point test and the one-rectangle path.
    bool isPointInBounds(qm::PointD point, const QObject* view) const;
    qm::Path boundsPath(const QObject* view) const;
};

using PDFElementRef = std::shared_ptr<const PDFElement>;
