/*
 * Tests over a WindowState snapshot that tell which commands apply and which layout is in force;
 * they keep nothing, so an answer is only as fresh as the snapshot passed in.
 */
#include "application/window/window_state.h"

namespace qm {

// Both the present and the aimed-at magnification must be below the limit, so a zoom heading for
// 6.0 already turns this false while the view is still at 4.0.
bool canEnlarge(const WindowState& state) {
    return state.magnification < kLargestMagnification &&
           state.targetMagnification < kLargestMagnification;
}

bool canShrink(const WindowState& state) {
    return state.magnification > kSmallestMagnification &&
           state.targetMagnification > kSmallestMagnification;
}

// Either value is enough: a magnification of 1.0 with a target of 1.5 still passes.
bool isActualScale(const WindowState& state) {
    return state.magnification == 1.0 || state.targetMagnification == 1.0;
}

bool canGoBack(const WindowState& state) {
    return state.backHistoryCount > 0;
}

bool canGoForward(const WindowState& state) {
    return state.forwardHistoryCount > 0;
}

bool canGoToNext(const WindowState& state) {
    return !state.isLastPage;
}

bool canGoToPrevious(const WindowState& state) {
    return !state.isFirstPage;
}

bool canRotate(const WindowState& state) {
    return !state.twoPage;
}

bool isSinglePage(const WindowState& state) {
    return state.layoutMode == 0 && !state.twoPage;
}

bool isSingleContinous(const WindowState& state) {
    return state.layoutMode == 1 && !state.twoPage;
}

bool isDoublePage(const WindowState& state) {
    return state.layoutMode == 0 && state.twoPage;
}

bool isDoubleContinous(const WindowState& state) {
    return state.layoutMode == 1 && state.twoPage;
}

bool canGoSearchNext(const WindowState& state) {
    return state.hasSearchHits;
}

bool canGoSearchBack(const WindowState& state) {
    return state.hasSearchHits;
}

}  // namespace qm
