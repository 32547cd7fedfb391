/*
 * Checks that keys and the mouse wheel either scroll the view or turn the page. Each test builds a
 * NavigationState by hand and passes it to the function under test, which returns an action as a
 * plain value, so no window is needed and table rows do not depend on their order. The last test
 * feeds one table to both keyAction and wheelAction, which ties the wheel's page turns to those of
 * Page Up and Page Down.
 */
#include "display/key_navigation.h"

#include <gtest/gtest.h>

#include <Qt>

#include <optional>
#include <string>

namespace {

using qm::NavigationAction;
using qm::NavigationKey;
using qm::NavigationState;

// Page by page, zoomed so that the page (600 × 1000 points) is taller than the 400-point
// visible height; page 1 of 3 is current.
NavigationState pagedAt(double visibleY) {
    // The distance to the bottom is 1000 - (visibleY + 400): 0 is the top, 600 the bottom, and
    // 596.5 leaves 3.5 points.
    NavigationState s;
    s.currentPage = 1;
    s.shape = {3, false, false};
    s.visible = {0, visibleY, 600, 400};
    s.field = {0, 0, 600, 1000};
    return s;
}

// Takes the state by value, so the change edits a copy. Returning that copy lets calls nest, as in
// the "home continuous" row.
NavigationState with(NavigationState s, auto change) {
    change(s);
    return s;
}

TEST(KeyNavigationTest, QtKeysMapToNavigationKeys) {
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_Up), NavigationKey::Up);
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_Down), NavigationKey::Down);
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_Left), NavigationKey::Left);
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_Right), NavigationKey::Right);
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_Home), NavigationKey::Home);
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_End), NavigationKey::End);
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_PageUp), NavigationKey::PageUp);
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_PageDown), NavigationKey::PageDown);
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_Space), std::nullopt);
    EXPECT_EQ(qm::navigationKeyFor(Qt::Key_A), std::nullopt);
}

// An arrow moves by 32 points, Page Up and Page Down by the visible height of 400, Home and End in
// continuous layout by the field's height of 1000. Rows near an edge sit on either side of a
// threshold: Up floors 4.9 to 4 and turns, but scrolls at 5; Page Up floors 3.9 to 3 and turns,
// but scrolls at 4.5, whose floor is 4.
TEST(KeyNavigationTest, KeyTable) {
    const auto scroll = NavigationAction::scrollBy;
    // The second argument says where the page is entered: true at its top, false at its bottom, as
    // when stepping back.
    const auto show = NavigationAction::showPage;
    const auto none = NavigationAction::none();
    // When fitting, the scroll position has no say: Up turns back even from 300 points down, and
    // Down turns on from the top.
    const auto fit = [](NavigationState& s) { s.fitToWindow = true; };
    // Without page edges to turn at, Up at the very top still asks for -32. Deltas are not cut to
    // the distance left.
    const auto continuous = [](NavigationState& s) { s.continuous = true; };
    const auto onFirst = [](NavigationState& s) { s.currentPage = 0; };
    const auto onLast = [](NavigationState& s) { s.currentPage = 2; };
    // An empty document overrides position and direction: even Right, which scrolls in the row
    // with pages, gives no action.
    const auto noPages = [](NavigationState& s) {
        s.shape.count = 0;
        s.currentPage = 0;
    };
    // Five pages in twos start their rows at 0, 2 and 4, so Down from page 0 goes to 2, and End
    // goes to 4.
    const auto spreads = [](NavigationState& s) {
        s.shape = {5, true, false};
        s.currentPage = 0;
    };
    const struct {
        const char* name;
        NavigationKey key;
        NavigationState state;
        NavigationAction action;
    } cases[] = {
        // Up rounds the top down and accepts exactly 4 points.
        {"up at 4.9", NavigationKey::Up, pagedAt(4.9), show(0, false)},
        {"up at 5", NavigationKey::Up, pagedAt(5), scroll(0, -32)},
        {"up on the first page", NavigationKey::Up, with(pagedAt(0), onFirst), none},
        {"up fitting", NavigationKey::Up, with(pagedAt(300), fit), show(0, false)},
        {"up continuous at the top", NavigationKey::Up, with(pagedAt(0), continuous),
         scroll(0, -32)},
        // Down takes no floor and needs less than 4 points.
        {"down 3.5 from the bottom", NavigationKey::Down, pagedAt(596.5), show(2, true)},
        {"down 4 from the bottom", NavigationKey::Down, pagedAt(596), scroll(0, 32)},
        {"down on the last page", NavigationKey::Down, with(pagedAt(600), onLast), none},
        {"down fitting", NavigationKey::Down, with(pagedAt(0), fit), show(2, true)},
        {"down continuous at the bottom", NavigationKey::Down, with(pagedAt(600), continuous),
         scroll(0, 32)},
        {"left", NavigationKey::Left, pagedAt(0), scroll(-32, 0)},
        {"right continuous", NavigationKey::Right, with(pagedAt(0), continuous), scroll(32, 0)},
        // Page Up floors and needs less than 4; it lands on the previous page's bottom.
        {"page up at 3.9", NavigationKey::PageUp, pagedAt(3.9), show(0, false)},
        {"page up at 4.5", NavigationKey::PageUp, pagedAt(4.5), scroll(0, -400)},
        {"page up continuous", NavigationKey::PageUp, with(pagedAt(0), continuous),
         scroll(0, -400)},
        // Page Down floors the distance and lands on the next page's top.
        {"page down 3.5 from the bottom", NavigationKey::PageDown, pagedAt(596.5), show(2, true)},
        {"page down 4.5 from the bottom", NavigationKey::PageDown, pagedAt(595.5), scroll(0, 400)},
        {"page down on the last page", NavigationKey::PageDown, with(pagedAt(600), onLast), none},
        {"home", NavigationKey::Home, with(pagedAt(300), onLast), show(0, true)},
        {"home on page 0", NavigationKey::Home, with(pagedAt(300), onFirst), none},
        {"home continuous", NavigationKey::Home, with(with(pagedAt(300), onLast), continuous),
         scroll(0, -1000)},
        {"end", NavigationKey::End, pagedAt(0), show(2, true)},
        {"end on the last page", NavigationKey::End, with(pagedAt(0), onLast), none},
        {"end continuous", NavigationKey::End, with(pagedAt(0), continuous), scroll(0, 1000)},
        {"end with spreads", NavigationKey::End, with(pagedAt(0), spreads), show(4, true)},
        {"down with spreads", NavigationKey::Down, with(pagedAt(600), spreads), show(2, true)},
        {"end without pages", NavigationKey::End, with(pagedAt(0), noPages), none},
        {"down without pages", NavigationKey::Down, with(pagedAt(600), noPages), none},
        {"right without pages", NavigationKey::Right, with(pagedAt(0), noPages), none},
    };
    for (const auto& c : cases) {
        const NavigationAction got = qm::keyAction(c.key, c.state);
        EXPECT_EQ(got, c.action) << c.name << ": kind " << static_cast<int>(got.kind) << " page "
                                 << got.page << " top " << got.toTop << " delta " << got.delta.x
                                 << "," << got.delta.y;
    }
}

// An angle of 120 is one notch and yields the configured number of lines, so 40 with 3 lines gives
// 40 / 120 * 3 = 1. A pixel delta takes precedence as soon as either component is non-zero: {0,
// -2} gives -2 whatever the angle, and {5, 0} gives 0, since its vertical part is zero and the
// angle is not consulted.
TEST(KeyNavigationTest, WheelLines) {
    const struct {
        qm::PointD pixel;
        qm::PointD angle;
        int lines;
        double expected;
    } cases[] = {
        {{0, 0}, {0, 120}, 3, 3.0},   {{0, 0}, {0, -120}, 3, -3.0},  {{0, 0}, {0, 40}, 3, 1.0},
        {{0, 0}, {0, -240}, 1, -2.0}, {{0, -2}, {0, -120}, 3, -2.0}, {{5, 0}, {0, 120}, 3, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(qm::wheelLines(c.pixel, c.angle, c.lines), c.expected)
            << c.pixel.y << " " << c.angle.y << " " << c.lines;
    }
}

// A positive delta heads for the start, a negative one for the end, and its size must exceed 1: at
// the bottom -1.0 is passed on and -1.01 turns. An empty optional leaves the event to others,
// whereas one holding none() uses it up although nothing moves.
TEST(KeyNavigationTest, WheelTurnsPagesOnlyAtTheEdges) {
    const std::optional<NavigationAction> passOn;
    const auto show = NavigationAction::showPage;
    NavigationState continuous = pagedAt(596.5);
    continuous.continuous = true;
    // Fitting shows the whole page.
    NavigationState fitting = pagedAt(0);
    // The view is now at its top and its bottom at once, so either wheel direction finds an edge
    // to turn at.
    fitting.visible = fitting.field;
    fitting.fitToWindow = true;
    NavigationState last = pagedAt(600);
    last.currentPage = 2;
    const struct {
        const char* name;
        double delta;
        bool scroller;
        NavigationState state;
        std::optional<NavigationAction> action;
    } cases[] = {
        {"towards the end at the bottom", -3, true, pagedAt(596.5), show(2, true)},
        {"towards the start at the top", 3, true, pagedAt(3.9), show(0, false)},
        {"exactly 1 never turns", -1.0, true, pagedAt(600), passOn},
        {"exactly -1 at the top", 1.0, true, pagedAt(0), passOn},
        {"just over 1 turns", -1.01, true, pagedAt(600), show(2, true)},
        {"away from the edge", -3, true, pagedAt(500), passOn},
        {"towards the start away from the top", 3, true, pagedAt(4.5), passOn},
        {"continuous", -3, true, continuous, passOn},
        {"no scroller, not fitting", -3, false, pagedAt(600), passOn},
        {"fitting without scroller, towards the end", -3, false, fitting, show(2, true)},
        {"fitting without scroller, towards the start", 3, false, fitting, show(0, false)},
        {"last page: consumed, nothing shown", -3, true, last, NavigationAction::none()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::wheelAction(c.delta, c.scroller, c.state), c.action) << c.name;
    }
}

// Paging on from an edge continues the reading: forwards onto the next page's (or spread's)
// top, backwards onto the previous one's bottom, so no part of a page taller than the window is
// skipped. Keys and wheel agree, in one- and two-page layouts, with and without fit.
TEST(KeyNavigationTest, PagingOnFromAnEdgeContinuesTheReading) {
    const auto show = NavigationAction::showPage;
    const auto none = NavigationAction::none();
    enum Edge { Top, Bottom };
    enum Layout { OnePage, TwoPage, Fit, TwoPageFit };
    // Five pages 600 × 1000 (spreads 1200 × 1000); the window shows 400 points of height.
    const auto state = [](Layout layout, long long current, Edge edge) {
        NavigationState s;
        const bool twoPage = layout == TwoPage || layout == TwoPageFit;
        s.shape = {5, twoPage, false};
        s.currentPage = current;
        s.field = {0, 0, twoPage ? 1200.0 : 600.0, 1000};
        s.visible = {0, edge == Top ? 0.0 : 600.0, s.field.width(), 400};
        if (layout == Fit || layout == TwoPageFit) {
            s.fitToWindow = true;
            // This overwrites the rectangle chosen by the edge, so in fitting rows the edge
            // affects the label alone.
            s.visible = s.field;
        }
        return s;
    };
    // In two-page layouts the current page is the first of its spread: 0, 2 or 4. Going back from
    // 4 therefore shows 2, not 3.
    const struct {
        Layout layout;
        long long current;
        Edge edge;
        NavigationAction forwards;   // Page Down, or the wheel towards the end
        NavigationAction backwards;  // Page Up, or the wheel towards the start
    } cases[] = {
        {OnePage, 0, Bottom, show(1, true), NavigationAction::scrollBy(0, -400)},
        {OnePage, 0, Top, NavigationAction::scrollBy(0, 400), none},
        {OnePage, 2, Bottom, show(3, true), NavigationAction::scrollBy(0, -400)},
        {OnePage, 2, Top, NavigationAction::scrollBy(0, 400), show(1, false)},
        {OnePage, 4, Bottom, none, NavigationAction::scrollBy(0, -400)},
        {OnePage, 4, Top, NavigationAction::scrollBy(0, 400), show(3, false)},
        {TwoPage, 0, Bottom, show(2, true), NavigationAction::scrollBy(0, -400)},
        {TwoPage, 0, Top, NavigationAction::scrollBy(0, 400), none},
        {TwoPage, 2, Top, NavigationAction::scrollBy(0, 400), show(0, false)},
        {TwoPage, 2, Bottom, show(4, true), NavigationAction::scrollBy(0, -400)},
        {TwoPage, 4, Bottom, none, NavigationAction::scrollBy(0, -400)},
        {TwoPage, 4, Top, NavigationAction::scrollBy(0, 400), show(2, false)},
        {Fit, 0, Top, show(1, true), none},
        {Fit, 2, Top, show(3, true), show(1, false)},
        {Fit, 4, Top, none, show(3, false)},
        {TwoPageFit, 0, Top, show(2, true), none},
        {TwoPageFit, 4, Top, none, show(2, false)},
    };
    for (const auto& c : cases) {
        const NavigationState s = state(c.layout, c.current, c.edge);
        const std::string name = "layout " + std::to_string(c.layout) + " page " +
                                 std::to_string(c.current) + (c.edge == Top ? " top" : " bottom");
        EXPECT_EQ(qm::keyAction(NavigationKey::PageDown, s), c.forwards) << name;
        EXPECT_EQ(qm::keyAction(NavigationKey::PageUp, s), c.backwards) << name;
        // The wheel turns only where the key turns; elsewhere the scroll view scrolls.
        const auto turnOnly = [](const NavigationAction& a) -> std::optional<NavigationAction> {
            // Where the key scrolls, the wheel must pass the event on. none() is kept, so at the
            // end of the last page the wheel has to consume the event.
            if (a.kind == NavigationAction::Kind::ScrollBy) {
                return std::nullopt;
            }
            return a;
        };
        // Deltas of 3 exceed the threshold of 1, so the edge alone decides. The scroller flag is
        // the opposite of fitting, where the whole page is visible.
        EXPECT_EQ(qm::wheelAction(-3, !s.fitToWindow, s), turnOnly(c.forwards)) << name;
        EXPECT_EQ(qm::wheelAction(3, !s.fitToWindow, s), turnOnly(c.backwards)) << name;
    }
}

}  // namespace
