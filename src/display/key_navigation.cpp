/*
 * Turns navigation keys and wheel movement into actions, computed only from the state passed in. A
 * key code is first mapped to a navigation key, and keyAction then chooses between scrolling and
 * turning the page. Wheel input takes a similar path: wheelLines reduces it to lines and
 * wheelAction decides whether they turn a page. Both end in the same two helpers, which check the
 * first and last page and step by the spread shape. In continuous mode keys only scroll and the
 * wheel is left to the scroll view.
 */
#include "display/key_navigation.h"

#include <Qt>

#include <cmath>

namespace qm {

std::optional<NavigationKey> navigationKeyFor(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Up:
            return NavigationKey::Up;
        case Qt::Key_Down:
            return NavigationKey::Down;
        case Qt::Key_Left:
            return NavigationKey::Left;
        case Qt::Key_Right:
            return NavigationKey::Right;
        case Qt::Key_Home:
            return NavigationKey::Home;
        case Qt::Key_End:
            return NavigationKey::End;
        case Qt::Key_PageUp:
            return NavigationKey::PageUp;
        case Qt::Key_PageDown:
            return NavigationKey::PageDown;
        default:
            return std::nullopt;
    }
}

// The spread shape decides both whether a step back exists and how far it goes, so callers need no
// bounds check.
NavigationAction previousPageAction(const NavigationState& state, bool toTop) {
    if (!canMoveToPreviousPage(state.currentPage, state.shape)) {
        return NavigationAction::none();
    }
    return NavigationAction::showPage(previousPageOf(state.currentPage, state.shape), toTop);
}

NavigationAction nextPageAction(const NavigationState& state, bool toTop) {
    if (!canMoveToNextPage(state.currentPage, state.shape)) {
        return NavigationAction::none();
    }
    return NavigationAction::showPage(nextPageOf(state.currentPage, state.shape), toTop);
}

namespace {

// Measured from view y 0: an offset of 3.9 counts as near, 4.0 does not.
bool nearTop(const NavigationState& s) {
    return std::floor(s.visible.minY()) < kPageEdgeThreshold;
}

// A visible part that reaches past the field's end gives a negative distance and also counts as
// near.
bool nearBottom(const NavigationState& s) {
    return std::floor(s.field.maxY() - s.visible.maxY()) < kPageEdgeThreshold;
}

}  // namespace

NavigationAction keyAction(NavigationKey key, const NavigationState& s) {
    const long long n = s.shape.count;
    // Without this check, End in an empty document would ask for page -1.
    if (n <= 0) {
        return NavigationAction::none();
    }
    switch (key) {
        // Left and Right scroll in both modes and do not turn pages, even at an edge.
        case NavigationKey::Left:
            return NavigationAction::scrollBy(-kArrowScrollStep, 0);
        case NavigationKey::Right:
            return NavigationAction::scrollBy(kArrowScrollStep, 0);
        case NavigationKey::Up:
            if (s.continuous) {
                return NavigationAction::scrollBy(0, -kArrowScrollStep);
            }
            // Rounded down, and exactly the threshold still counts as the edge.
            if (s.fitToWindow ||
                std::floor(s.visible.minY()) - s.field.minY() <= kPageEdgeThreshold) {
                // With the field starting at 0, an offset of 4.7 rounds down to 4 and turns the
                // page, while 5.0 scrolls.
                return previousPageAction(s, false);
            }
            return NavigationAction::scrollBy(0, -kArrowScrollStep);
        case NavigationKey::Down:
            if (s.continuous) {
                return NavigationAction::scrollBy(0, kArrowScrollStep);
            }
            // No rounding, and strictly below the threshold.
            if (s.fitToWindow || s.field.maxY() - s.visible.maxY() < kPageEdgeThreshold) {
                // A remaining distance of 3.9 turns the page, while 4.0 scrolls by one step.
                return nextPageAction(s, true);
            }
            return NavigationAction::scrollBy(0, kArrowScrollStep);
        case NavigationKey::Home:
            if (s.currentPage == 0) {
                return NavigationAction::none();
            }
            // The full field height covers the distance to the start from wherever the view is, so
            // the current offset is not needed.
            return s.continuous ? NavigationAction::scrollBy(0, -s.field.height())
                                : NavigationAction::showPage(0, true);
        case NavigationKey::End:
            if (s.currentPage == n - 1) {
                return NavigationAction::none();
            }
            return s.continuous ? NavigationAction::scrollBy(0, s.field.height())
                                : NavigationAction::showPage(n - 1, true);
        // Paging on from an edge shows the adjacent page from the side that continues the
        // reading: the next page from its top, the previous page from its bottom.
        case NavigationKey::PageUp:
            if (!s.continuous && nearTop(s)) {
                return previousPageAction(s, false);
            }
            // Moves by one visible height, such as 600 points in a window showing 600, without
            // overlap.
            return NavigationAction::scrollBy(0, -s.visible.height());
        case NavigationKey::PageDown:
            if (!s.continuous && nearBottom(s)) {
                return nextPageAction(s, true);
            }
            return NavigationAction::scrollBy(0, s.visible.height());
    }
    return NavigationAction::none();
}

double wheelLines(PointD pixelDelta, PointD angleDelta, int wheelScrollLines) {
    // Any pixel delta wins, so a purely horizontal touchpad move gives 0 lines. Otherwise an angle
    // of 240 at 3 lines per notch gives 6.
    if (pixelDelta.x != 0 || pixelDelta.y != 0) {
        return pixelDelta.y;
    }
    return angleDelta.y / 120.0 * wheelScrollLines;
}

std::optional<NavigationAction> wheelAction(double delta, bool hasVerticalScroller,
                                            const NavigationState& s) {
    // Without a vertical scroller the wheel turns pages only when the page is fitted to the
    // window.
    if (s.continuous || (!hasVerticalScroller && !s.fitToWindow)) {
        return std::nullopt;
    }
    // The negated comparison also rejects NaN. A delta of exactly 1 is still too small to turn a
    // page, while -3 goes on to the edge test.
    if (!(std::abs(delta) > 1.0) || s.shape.count <= 0) {
        return std::nullopt;
    }
    if (delta < 0) {
        if (!nearBottom(s)) {
            return std::nullopt;
        }
        // On the last page this yields an action of kind None, not an empty optional, so the event
        // is not passed on to the scroll view.
        return nextPageAction(s, true);
    }
    if (!nearTop(s)) {
        return std::nullopt;
    }
    return previousPageAction(s, false);
}

}  // namespace qm
