// The spaces a page point passes through on its way to the screen, as pure functions:
//   PDF space      the page's default user space, y up;
//   box space      PDF space moved so that the crop box's lower-left corner is the origin, y up;
//   layer space    the page layer's unrotated bounds, origin top-left, y down;
//   view space     the page view's field coordinates at magnification 1, y down;
//   viewport space widget pixels of the scroll view's viewport;
//   device space   physical pixels (viewport × device pixel ratio).
#pragma once

#include "platform/geometry.h"

namespace qm {

// Where a page layer sits in view space: the unrotated bounds, centred on `position`, turned
// by `transform` about that centre.
struct LayerGeometry {
    RectD bounds;
    PointD position;
    AffineTransform transform;
};

PointD pdfToBox(PointD p, const RectD& cropBox);
PointD boxToPdf(PointD p, const RectD& cropBox);

// Box space (y up) → layer space (y down) for a layer whose bounds have `boundsHeight`.
PointD boxToLayer(PointD p, double boundsHeight);
PointD layerToBox(PointD p, double boundsHeight);
AffineTransform boxToLayerTransform(double boundsHeight);

// Layer space → view space.
AffineTransform layerToViewTransform(const LayerGeometry& layer);
PointD layerToView(PointD p, const LayerGeometry& layer);
// The layer's area in view space (the bounding box of its turned bounds).
RectD layerFrameInView(const LayerGeometry& layer);

// View space → viewport: the clip origin goes to (0, 0), then everything scales.
AffineTransform viewToViewportTransform(PointD clipOrigin, double magnification);
PointD viewToViewport(PointD p, PointD clipOrigin, double magnification);
PointD viewportToView(PointD p, PointD clipOrigin, double magnification);

PointD viewportToDevice(PointD p, double devicePixelRatio);

// The pixel size of a layer's image: bounds × contents scale × magnification, each axis alone.
SizeD layerPixelSize(SizeD bounds, double contentsScale, double magnification);

}  // namespace qm
