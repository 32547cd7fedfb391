#include "analysis/pdf_image.h"

qm::RectD PDFImage::boundsForView(const QObject*) const {
    return {};
}

bool PDFImage::isPointInArea(qm::PointD point, const QObject* view) const {
    return pointInRect(point, boundsForView(view));
}

std::optional<QPainterPath> PDFImage::selectAreaForView(const QObject* view) const {
    const qm::RectD r = boundsForView(view);
    QPainterPath path;
    path.addRect(r.origin.x, r.origin.y, r.size.width, r.size.height);
    return path;
}

QImage PDFImage::originalImage() const {
    return imageInfo_ ? imageInfo_->image() : QImage();
}
