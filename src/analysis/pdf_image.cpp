/*
 * Gives an image empty bounds, answers hit tests and selection through the bounds helpers, and
 * returns a null QImage without image info.
 */
#include "analysis/pdf_image.h"

qm::RectD PDFImage::boundsForView(const QObject*) const {
    return {};
}

bool PDFImage::isPointInArea(qm::PointD point, const QObject* view) const {
    return isPointInBounds(point, view);
}

std::optional<QPainterPath> PDFImage::selectAreaForView(const QObject* view) const {
    return boundsPath(view);
}

QImage PDFImage::originalImage() const {
    return imageInfo_ ? imageInfo_->image() : QImage();
}
