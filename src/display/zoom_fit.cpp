/*
 * Works out magnifications and scroll origins from plain sizes, holding no state. The fit
 * functions pass their ratio through keptMagnification, so a result is either within the limits or
 * none. continuousFitMagnification builds on fitMagnification and may run it twice, the second
 * time with room left for a scroller.
 */
#include "display/zoom_fit.h"

#include <algorithm>
#include <cmath>

namespace qm {

std::optional<double> keptMagnification(double magnification) {
    // NaN and infinity are refused here because clamping cannot turn NaN into a usable value.
    if (!std::isfinite(magnification) || magnification <= 0) {
        return std::nullopt;
    }
    return std::clamp(magnification, kMinimumMagnification, kMaximumMagnification);
}

std::optional<double> fitMagnification(bool continuous, SizeD viewFrame, SizeD clipFrame) {
    const auto usable = [](double v) { return std::isfinite(v) && v > 0; };
    if (!usable(viewFrame.width) || !usable(clipFrame.width)) {
        return std::nullopt;
    }
    const double widthRatio = clipFrame.width / viewFrame.width;
    if (continuous) {
        return keptMagnification(widthRatio);
    }
    if (!usable(viewFrame.height) || !usable(clipFrame.height)) {
        return std::nullopt;
    }
    // The smaller ratio shows the whole page. A 600 × 800 view in a 900 × 600 clip has ratios 1.5
    // and 0.75, so 0.75 is taken before the limits apply.
    return keptMagnification(std::min(widthRatio, clipFrame.height / viewFrame.height));
}

std::optional<double> continuousFitMagnification(SizeD viewFrame, SizeD area,
                                                 double verticalScrollerWidth) {
    const std::optional<double> full = fitMagnification(true, viewFrame, area);
    // The scroller's width counts only when the content overflows at full width. A 600 × 2000 view
    // in a 1200 × 800 area overflows at 2, so a scroller of 15 leaves 1185 / 600 = 1.975, limits
    // permitting.
    if (!full || !(verticalScrollerWidth > 0) || !std::isfinite(verticalScrollerWidth) ||
        !(viewFrame.height * *full > area.height)) {
        return full;
    }
    const SizeD beside{area.width - verticalScrollerWidth, area.height};
    return fitMagnification(true, viewFrame, beside).value_or(*full);
}

ScrollerPolicy scrollersFor(bool fitToWindow, bool continuous) {
    if (fitToWindow) {
        return {false, continuous};
    }
    return {true, true};
}

PointD dragOrigin(const DragPan& pan) {
    const double m =
        pan.magnification > 0 && std::isfinite(pan.magnification) ? pan.magnification : 1.0;
    PointD origin = pan.clipBase;
    // 0 first, the far limit last.
    if (pan.hasHorizontalScroller && pan.viewFrame.width > pan.visible.width()) {
        // The origin moves against the pointer so that the content follows it: from 100, a drag of
        // 40 at magnification 2 gives 80.
        origin.x = std::min(std::max(pan.clipBase.x - pan.pointerDelta.x / m, 0.0),
                            pan.viewFrame.width - pan.clipBounds.width());
    }
    if (pan.hasVerticalScroller && pan.viewFrame.height > pan.visible.height()) {
        origin.y = std::min(std::max(pan.clipBase.y - pan.pointerDelta.y / m, 0.0),
                            pan.viewFrame.height - pan.clipBounds.height());
    }
    return origin;
}

}  // namespace qm
