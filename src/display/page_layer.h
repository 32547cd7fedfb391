// The flat layer model of the page view: one page layer per shown page, with the page image as
// its contents, and selection shapes as its only sublayers. Layers are plain values on the main
// thread, painted with QPainter.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <memory>
#include <vector>

#include "display/page_space.h"
#include "platform/geometry.h"

class QPainter;

// A highlight over a page image. The path is in box space (PDF points from the crop box's
// lower-left corner, y up); with `geometryFlipped` the frame's y axis points up, so the path
// lands on the unrotated page image.
struct SelectionLayer {
    qm::RectD frame;
    QPainterPath path;
    QColor fillColor;
    bool geometryFlipped = true;

    // The highlight colour: device CMYK (1.0, 0.3, 0.0, 0.3) at alpha 0.3.
    static QColor defaultFillColor();
};

class PageLayer {
  public:
    PageLayer() = default;
    PageLayer(const PageLayer&) = delete;
    PageLayer& operator=(const PageLayer&) = delete;

    qm::RectD bounds;
    qm::PointD position;
    qm::AffineTransform transform;
    // Null until the page image arrives; the background shows meanwhile.
    QImage contents;
    QColor backgroundColor = Qt::white;
    // Image pixels per layer point.
    double contentsScale = 1;
    bool opaque = false;

    qm::LayerGeometry geometry() const { return {bounds, position, transform}; }

    const std::vector<std::shared_ptr<SelectionLayer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<SelectionLayer> layer);
    // Nothing when `layer` is not a sublayer.
    void removeSublayer(const SelectionLayer* layer);
    bool hasSublayer(const SelectionLayer* layer) const;

    // Paints background, contents and sublayers; `viewToTarget` maps view space to the
    // painter's coordinates.
    void paint(QPainter& painter, const QTransform& viewToTarget) const;

  private:
    std::vector<std::shared_ptr<SelectionLayer>> sublayers_;
};

// The affine transform as a QTransform (same mapping).
QTransform toQTransform(const qm::AffineTransform& t);
