// What the page view's navigation keys and wheel do, as pure decisions over the view's state:
// scroll by an offset, show a page at its top or bottom, pass the event on, or nothing.
#pragma once

#include <optional>

#include "display/page_navigation.h"
#include "platform/geometry.h"

namespace qm {

enum class NavigationKey { Up, Down, Left, Right, Home, End, PageUp, PageDown };

// The navigation key of a Qt key code; none for every other key.
std::optional<NavigationKey> navigationKeyFor(int qtKey);

struct NavigationAction {
    enum class Kind { None, ScrollBy, ShowPage };
    Kind kind = Kind::None;
    // ScrollBy: the offset of the visible rectangle's origin, in view points.
    PointD delta;
    // ShowPage: the 0-based page, shown with its top (or its bottom) at the visible edge.
    long long page = 0;
    bool toTop = true;

    static NavigationAction none() { return {}; }
    static NavigationAction scrollBy(double dx, double dy) {
        return {Kind::ScrollBy, {dx, dy}, 0, true};
    }
    static NavigationAction showPage(long long page, bool toTop) {
        return {Kind::ShowPage, {}, page, toTop};
    }
    friend bool operator==(const NavigationAction&, const NavigationAction&) = default;
};

struct NavigationState {
    bool continuous = false;
    bool fitToWindow = false;
    long long currentPage = 0;
    SpreadShape shape;
    // The visible part of the view and the view's own bounds (the laid-out field), in view
    // points, y down.
    RectD visible;
    RectD field;
};

// Scroll step of the arrow keys, and how close to an edge a page-by-page view must be before a
// key or the wheel turns the page.
inline constexpr double kArrowScrollStep = 32.0;
inline constexpr double kPageEdgeThreshold = 4.0;

// The previous or next page or spread shown at its top or bottom; nothing at the first or last.
NavigationAction previousPageAction(const NavigationState& state, bool toTop);
NavigationAction nextPageAction(const NavigationState& state, bool toTop);

NavigationAction keyAction(NavigationKey key, const NavigationState& state);

// The vertical wheel delta in lines: the pixel delta of a touchpad when there is one, else one
// notch (120 eighths of a degree) as `wheelScrollLines` lines. Positive scrolls towards the start.
double wheelLines(PointD pixelDelta, PointD angleDelta, int wheelScrollLines);

// Page turns by the wheel: none means the event goes on to the scroll view.
std::optional<NavigationAction> wheelAction(double delta, bool hasVerticalScroller,
                                            const NavigationState& state);

}  // namespace qm
