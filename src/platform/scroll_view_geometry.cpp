/*
 * Converts between document units and viewport pixels without keeping state: dividing by the
 * magnification gives document units, multiplying gives pixels. The functions that compute an
 * origin for zooming or centring do not limit it; baseConstrainBoundsRect does, one axis at a
 * time. scrollBarRange and originForScrollBarValue undo each other, apart from rounding and
 * clamping. A magnification used as a divisor must not be zero.
 */
#include "platform/scroll_view_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

int saturatedInt(double v) {
    // Converting an out-of-range double to int is undefined, so both bounds are tested first. The
    // negated comparison also catches NaN, which becomes 0.
    if (!(v > std::numeric_limits<int>::min())) {
        return std::isnan(v) ? 0 : std::numeric_limits<int>::min();
    }
    if (!(v < std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(v);
}

}  // namespace

RectD clipBoundsFor(PointD origin, SizeD viewportSize, double magnification) {
    return {origin.x, origin.y, viewportSize.width / magnification,
            viewportSize.height / magnification};
}

double clampOriginAxis(double proposed, double docMin, double docLength, double visibleLength) {
    const double limit = docMin + docLength - visibleLength;
    // Keeps std::clamp from getting a limit below docMin. For a document of 100 from 0, a visible
    // length of 40 limits the origin to 60, while 300 gives -200 and so returns 0.
    if (!(limit > docMin)) {
        return docMin;
    }
    return std::clamp(proposed, docMin, limit);
}

RectD baseConstrainBoundsRect(const RectD& proposed, const RectD& documentFrame) {
    const RectD d = documentFrame.standardized();
    return {clampOriginAxis(proposed.origin.x, d.origin.x, d.size.width, proposed.size.width),
            clampOriginAxis(proposed.origin.y, d.origin.y, d.size.height, proposed.size.height),
            proposed.size.width, proposed.size.height};
}

PointD originKeepingAnchor(PointD origin, double from, double to, PointD anchor) {
    // The anchor's distance from the origin shrinks as the magnification grows. From 1 to 2 with
    // origin 0 and anchor 100, the new origin is 50, and the anchor stays 100 pixels from the
    // edge.
    const double ratio = from / to;
    return {anchor.x - (anchor.x - origin.x) * ratio, anchor.y - (anchor.y - origin.y) * ratio};
}

std::optional<double> clampMagnification(double magnification, double minimum, double maximum) {
    if (!std::isfinite(magnification) || magnification <= 0) {
        return std::nullopt;
    }
    // Requires minimum not to exceed maximum, as std::clamp does.
    return std::clamp(magnification, minimum, maximum);
}

std::optional<double> magnificationToFit(const RectD& rect, SizeD viewportSize) {
    if (rect.isEmpty() || !(viewportSize.width > 0) || !(viewportSize.height > 0)) {
        return std::nullopt;
    }
    return std::min(viewportSize.width / rect.width(), viewportSize.height / rect.height());
}

PointD originCentering(const RectD& rect, SizeD clipSize) {
    return {rect.midX() - clipSize.width * 0.5, rect.midY() - clipSize.height * 0.5};
}

ScrollBarRange scrollBarRange(double origin, double docMin, double docLength, double viewportLength,
                              double magnification) {
    ScrollBarRange range;
    // A length of 1000 at magnification 1.5 in a viewport of 600 pixels leaves 900 to scroll.
    const double overflow = docLength * magnification - viewportLength;
    // A sliver below half a pixel is rounding noise, not something to scroll to.
    range.maximum = overflow > 0.5 ? saturatedInt(std::ceil(overflow)) : 0;
    range.pageStep = std::max(1, saturatedInt(std::round(viewportLength)));
    const int value = saturatedInt(std::round((origin - docMin) * magnification));
    // Needs the maximum set above; an origin outside the document lands on the nearest end.
    range.value = std::clamp(value, 0, range.maximum);
    return range;
}

double originForScrollBarValue(int value, double docMin, double magnification) {
    return docMin + value / magnification;
}

double interpolatedMagnification(double from, double to, double progress) {
    if (progress <= 0) {
        return from;
    }
    if (progress >= 1) {
        return to;
    }
    // Equal progress multiplies by equal factors: halfway from 1 to 4 is 2, not 2.5. Both
    // magnifications must be positive.
    return from * std::pow(to / from, progress);
}

PointD wheelScrollOffset(PointD pixelDelta, PointD angleDelta, int lines, double lineHeight,
                         double magnification) {
    PointD pixels = pixelDelta;
    if (pixels.x == 0 && pixels.y == 0) {
        // With 3 lines of 20 pixels, a notch of 120 gives 60 pixels, or an offset of -30 at
        // magnification 2.
        const double perNotch = lines * lineHeight;
        pixels = {angleDelta.x / 120.0 * perNotch, angleDelta.y / 120.0 * perNotch};
    }
    return {-pixels.x / magnification, -pixels.y / magnification};
}

// Factors of successive events multiply, so four notches up double the magnification and four down
// undo that.
double wheelMagnifyFactor(double angleDeltaY) {
    // One notch (120) zooms by 2^(1/4), about 19 %.
    return std::exp2(angleDeltaY / 480.0);
}

}  // namespace qm
