/*
 * Paints a page layer and its selections by chaining transforms from the innermost space outwards.
 * The layer's geometry leads to view space, and the caller's transform leads on to the target.
 * Selections are shared objects told apart by pointer, and paint draws them over the page image in
 * the order they were added.
 */
#include "display/page_layer.h"

#include <QPainter>

#include <algorithm>

QColor SelectionLayer::defaultFillColor() {
    return QColor::fromCmykF(1.0f, 0.3f, 0.0f, 0.3f, 0.3f);
}

void PageLayer::addSublayer(std::shared_ptr<SelectionLayer> layer) {
    // A repeated layer would be painted twice and its translucent fill would look darker.
    if (layer && !hasSublayer(layer.get())) {
        sublayers_.push_back(std::move(layer));
    }
}

void PageLayer::removeSublayer(const SelectionLayer* layer) {
    std::erase_if(sublayers_, [&](const auto& item) { return item.get() == layer; });
}

bool PageLayer::hasSublayer(const SelectionLayer* layer) const {
    return std::any_of(sublayers_.begin(), sublayers_.end(),
                       [&](const auto& item) { return item.get() == layer; });
}

QTransform toQTransform(const qm::AffineTransform& t) {
    return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

void PageLayer::paint(QPainter& painter, const QTransform& viewToTarget) const {
    const qm::RectD b = bounds.standardized();
    if (b.isEmpty()) {
        return;
    }
    painter.save();
    // QTransform products apply the left factor first. This replaces the painter's current
    // transform, so viewToTarget must hold the whole mapping.
    painter.setTransform(toQTransform(qm::layerToViewTransform(geometry())) * viewToTarget);
    const QRectF rect(b.minX(), b.minY(), b.width(), b.height());
    if (backgroundColor.isValid()) {
        painter.fillRect(rect, backgroundColor);
    }
    if (!contents.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect, contents);
    }
    for (const auto& selection : sublayers_) {
        const qm::RectD frame = selection->frame.standardized();
        painter.save();
        // Sublayer frame inside the page layer's bounds, then box space (y up) when flipped.
        QTransform toLayer = QTransform::fromTranslate(frame.minX(), frame.minY());
        if (selection->geometryFlipped) {
            // The flip comes before the move to the frame: at frame height 800 and top 10, y 100
            // goes to 700, then 710.
            toLayer = toQTransform(qm::boxToLayerTransform(frame.height())) * toLayer;
        }
        painter.setTransform(toLayer * painter.transform());
        painter.setPen(Qt::NoPen);
        painter.setBrush(selection->fillColor);
        painter.drawPath(selection->path);
        painter.restore();
    }
    painter.restore();
}
