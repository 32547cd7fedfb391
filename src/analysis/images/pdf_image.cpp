/*
 * Answers hit tests and selection for a placed image from its inherited bounds, and gets its
 * bitmap on request from the attached image info.
 */
#include "analysis/images/pdf_image.h"

qm::RectD PDFImage::boundsForView(const QObject*) const {
    return {};
}

bool PDFImage::isPointInArea(qm::PointD point, const QObject* view) const {
    return isPointInBounds(point, view);
}

std::optional<qm::Path> PDFImage::selectAreaForView(const QObject* view) const {
    return boundsPath(view);
}

std::shared_ptr<const qm::Bitmap> PDFImage::originalImage() const {
    static const auto kNone = std::make_shared<const qm::Bitmap>();
    return imageInfo_ ? imageInfo_->image() : kNone;
}
