/*
 * Converts points between the page spaces with small functions that keep no state. The y axis
 * flips between box and layer space; the later steps move, turn and scale. Where a mapping exists
 * both as a transform and as a point function, the two must agree, since painting and hit testing
 * combine them. Crop boxes and layer bounds are standardized first, so a negative size gives the
 * same origin.
 */
#include "display/page_space.h"

namespace qm {

PointD pdfToBox(PointD p, const RectD& cropBox) {
    const RectD box = cropBox.standardized();
    return {p.x - box.minX(), p.y - box.minY()};
}

PointD boxToPdf(PointD p, const RectD& cropBox) {
    const RectD box = cropBox.standardized();
    return {p.x + box.minX(), p.y + box.minY()};
}

PointD boxToLayer(PointD p, double boundsHeight) {
    return {p.x, boundsHeight - p.y};
}

PointD layerToBox(PointD p, double boundsHeight) {
    return {p.x, boundsHeight - p.y};
}

// Maps y to boundsHeight - y. The flip is its own inverse, which is why boxToLayer and layerToBox
// share one formula.
AffineTransform boxToLayerTransform(double boundsHeight) {
    return {1, 0, 0, -1, 0, boundsHeight};
}

AffineTransform layerToViewTransform(const LayerGeometry& layer) {
    const RectD bounds = layer.bounds.standardized();
    // The centre goes to the origin first so that the turn happens about it. For unturned bounds
    // of 600 by 800 at position (500, 500), the corner (0, 0) goes to (-300, -400) and then to
    // (200, 100).
    const AffineTransform toCentre = AffineTransform::translation(
        -bounds.minX() - bounds.width() * 0.5, -bounds.minY() - bounds.height() * 0.5);
    const AffineTransform turned = AffineTransform::concat(toCentre, layer.transform);
    return AffineTransform::concat(
        turned, AffineTransform::translation(layer.position.x, layer.position.y));
}

PointD layerToView(PointD p, const LayerGeometry& layer) {
    return layerToViewTransform(layer).apply(p);
}

RectD layerFrameInView(const LayerGeometry& layer) {
    return layerToViewTransform(layer).apply(layer.bounds.standardized());
}

AffineTransform viewToViewportTransform(PointD clipOrigin, double magnification) {
    return AffineTransform::concat(AffineTransform::translation(-clipOrigin.x, -clipOrigin.y),
                                   AffineTransform::scale(magnification, magnification));
}

PointD viewToViewport(PointD p, PointD clipOrigin, double magnification) {
    return {(p.x - clipOrigin.x) * magnification, (p.y - clipOrigin.y) * magnification};
}

PointD viewportToView(PointD p, PointD clipOrigin, double magnification) {
    // No inverse exists at magnification 0, so the clip origin stands in for every point.
    if (magnification == 0) {
        return clipOrigin;
    }
    return {p.x / magnification + clipOrigin.x, p.y / magnification + clipOrigin.y};
}

PointD viewportToDevice(PointD p, double devicePixelRatio) {
    return {p.x * devicePixelRatio, p.y * devicePixelRatio};
}

SizeD layerPixelSize(SizeD bounds, double contentsScale, double magnification) {
    return {bounds.width * contentsScale * magnification,
            bounds.height * contentsScale * magnification};
}

}  // namespace qm
