// Pure computations of the magnifying scroll view: clip bounds, clamping, zoom about an anchor,
// fit, scroll bar ranges, animation steps and wheel offsets. Document units are points at
// magnification 1; viewport units are widget pixels.
#pragma once

#include <optional>

#include "platform/geometry.h"

namespace qm {

// The clip area in document units: the origin, and the viewport's size over the magnification.
RectD clipBoundsFor(PointD origin, SizeD viewportSize, double magnification);

// One axis of an origin kept within the document: docMin through docMin + docLength −
// visibleLength, or docMin when the visible length is not smaller than the document's.
double clampOriginAxis(double proposed, double docMin, double docLength, double visibleLength);

// The plain clip constraint: both axes clamped to the document; size unchanged.
RectD baseConstrainBoundsRect(const RectD& proposed, const RectD& documentFrame);

// The origin after a change of magnification from `from` to `to` that keeps the document
// point `anchor` at the same place in the viewport.
PointD originKeepingAnchor(PointD origin, double from, double to, PointD anchor);

// The magnification limited to minimum … maximum; none for a value that is not finite and
// positive.
std::optional<double> clampMagnification(double magnification, double minimum, double maximum);

// The magnification at which `rect` fits the viewport (the smaller of the two ratios); none for
// an empty rectangle or viewport.
std::optional<double> magnificationToFit(const RectD& rect, SizeD viewportSize);

// The origin that puts the centre of `rect` at the centre of a clip area of `clipSize`.
PointD originCentering(const RectD& rect, SizeD clipSize);

struct ScrollBarRange {
    int maximum = 0;
    int pageStep = 0;
    int value = 0;
    friend bool operator==(const ScrollBarRange&, const ScrollBarRange&) = default;
};

// A scroll bar (minimum 0) for one axis, in viewport pixels.
ScrollBarRange scrollBarRange(double origin, double docMin, double docLength, double viewportLength,
                              double magnification);

// The origin on one axis for a scroll bar value.
double originForScrollBarValue(int value, double docMin, double magnification);

// The magnification at `progress` (0 … 1) of an animation: geometric steps, exact at both ends.
double interpolatedMagnification(double from, double to, double progress);

// The document-unit offset of a wheel event: its pixel delta when it has one, else its angle
// delta (eighths of a degree, 120 a notch) as `lines` lines of `lineHeight` pixels per notch.
// Turning the wheel away from the user (positive delta) scrolls towards the start.
PointD wheelScrollOffset(PointD pixelDelta, PointD angleDelta, int lines, double lineHeight,
                         double magnification);

// The factor by which one zoom-wheel event changes the magnification (up zooms in).
double wheelMagnifyFactor(double angleDeltaY);

}  // namespace qm
