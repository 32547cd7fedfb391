/*
 * Builds a cell titled with its one-based page number and moves it between placeholder, shown
 * image and, after a null image, an empty area; hasImage_ separates the first state from the last.
 */
#include "application/thumbnails/thumbnail_item_view.h"

#include "application/thumbnails/thumbnail_grid.h"

QSizeF ThumbnailItemView::thumnailItemSize() {
    return {qm::thumbnails::kCellWidth, qm::thumbnails::kCellHeight};
}

ThumbnailItemView::ThumbnailItemView(long long index, ThumbnailsView* parent)
    : index_(index),
      parent_(parent),
      frame_(0, 0, qm::thumbnails::kCellWidth, qm::thumbnails::kCellHeight),
      title_(QString::number(index + 1)) {}

void ThumbnailItemView::setImage(const QImage& image) {
    image_ = image;
    hasImage_ = true;
}

void ThumbnailItemView::releaseImage() {
    image_ = QImage();
    hasImage_ = false;
    // With the flag clear, the strip's next pass over the visible cells requests the image again.
    touch_ = false;
    transform_ = qm::AffineTransform::identity();
}

std::size_t ThumbnailItemView::imageBytes() const {
    return image_.isNull() ? 0 : static_cast<std::size_t>(image_.sizeInBytes());
}
