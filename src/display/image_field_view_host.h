// The scroll view around the page view, as the page view sees it: its magnification, the part
// of the field it shows, and the moves the page view asks of it.
#pragma once

#include <QTransform>

#include "platform/geometry.h"

class ImageFieldViewHost {
  public:
    virtual ~ImageFieldViewHost() = default;
    virtual double magnification() const = 0;
    // The visible part of the page view, in view space (field points, y down).
    virtual qm::RectD visibleRect() const = 0;
    // The page view's frame size (field size at magnification 1).
    virtual void setDocumentSize(qm::SizeD size) = 0;
    // Makes `origin` (view space) the origin of the visible rectangle, within the clip rules.
    virtual void scrollToPoint(qm::PointD origin) = 0;
    virtual void magnifyToFitRect(const qm::RectD& rect) = 0;
    // View space → the page view widget's pixels.
    virtual QTransform viewToWidget() const = 0;
};
