// One cell of the thumbnail strip: a page's thumbnail with its selection backdrop and its page
// number. Cells are plain objects that the strip lays out and paints; the strip holds them by
// shared pointer so that the rendering queue can tell a living cell from a discarded one.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <cstddef>

#include "platform/geometry.h"

class ThumbnailsView;

class ThumbnailItemView {
  public:
    static QSizeF thumnailItemSize();

    explicit ThumbnailItemView(long long index, ThumbnailsView* parent = nullptr);

    long long index() const { return index_; }
    ThumbnailsView* parent() const { return parent_; }

    // The frame in the strip.
    const qm::RectD& frame() const { return frame_; }
    void setFrame(const qm::RectD& frame) { frame_ = frame; }

    // Whether the image has been asked for since the cell was made or gave its image back.
    bool touch() const { return touch_; }
    void setTouch(bool touch) { touch_ = touch; }

    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    // An image landed: shown (with its shadow) when it is not null, nothing shown when it is.
    // Before that the placeholder shows.
    bool hasImage() const { return hasImage_; }
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    // Back to the placeholder and not requested, as a new cell.
    void releaseImage();
    std::size_t imageBytes() const;
    bool drawShadow() const { return hasImage_ && !image_.isNull(); }

    // The turn of the image about its area's centre.
    const qm::AffineTransform& transform() const { return transform_; }
    void setTransform(const qm::AffineTransform& transform) { transform_ = transform; }

    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

  private:
    const long long index_;
    ThumbnailsView* const parent_;
    qm::RectD frame_;
    bool touch_ = false;
    bool selected_ = false;
    bool hasImage_ = false;
    QImage image_;
    qm::AffineTransform transform_;
    QString title_;
};
