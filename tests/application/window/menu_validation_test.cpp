/*
 * Checks how menu items are enabled and check-marked for a given window state, by comparing
 * `validateMenuItem` results with tables of expected values. Each state starts from the
 * `WindowState` defaults and changes only the fields a row depends on, so the defaults themselves
 * are part of what is tested. Two tests go through named cases by group, a third runs the list of
 * actions against three fixed windows, and the last calls the underlying state predicates
 * directly. Expectations are non-fatal, so one run reports every row that disagrees.
 */
#include "application/window/menu_validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

namespace qm {

// Readable failures.
void PrintTo(const MenuItemValidation& validation, std::ostream* out) {
    *out << (validation.enabled ? "enabled" : "disabled");
    // An empty optional means the item carries no check mark at all, which differs from an
    // unchecked one. It prints only "enabled" or "disabled", while an engaged false adds ",
    // unchecked". The test on the optional must come before the dereference.
    if (validation.checked) {
        *out << (*validation.checked ? ", checked" : ", unchecked");
    }
}

}  // namespace qm

namespace {

using qm::MenuItemValidation;
using qm::WindowAction;
using qm::WindowState;

// Builds a state by applying the change to a default one, so a row names only what differs. A
// changed default in `WindowState` therefore shifts the meaning of many rows here, not just those
// that use `{}`.
WindowState with(const std::function<void(WindowState&)>& change) {
    WindowState state;
    change(state);
    return state;
}

// Covers items whose answer comes from history counts, page position or side bar flags. Several
// rows set the opposite field on purpose: three forward entries must leave Back disabled, and four
// back entries must leave Forward disabled.
TEST(MenuValidationTest, SideBarHistoryAndPageMoveRows) {
    struct Case {
        const char* name;
        WindowAction action;
        WindowState state;
        MenuItemValidation expected;
    };
    // Both flags have to be cleared, because a default state is a one-page document that is on its
    // first and last page at once. Clearing only one gives an end of a longer document, as the
    // "previous on the first page" and "next on the last page" rows do.
    const WindowState middle = with([](WindowState& s) {
        s.isFirstPage = false;
        s.isLastPage = false;
    });
    // An expected value is the enabled flag followed by the check mark. `std::nullopt` does not
    // compare equal to false, so a row also fails when an item gains a check mark it should not
    // have.
    const Case cases[] = {
        {"back without history", WindowAction::goBackHistory, {}, {false, std::nullopt}},
        {"back with history",
         WindowAction::goBackHistory,
         with([](WindowState& s) { s.backHistoryCount = 1; }),
         {true, std::nullopt}},
        {"back follows only the back list",
         WindowAction::goBackHistory,
         with([](WindowState& s) { s.forwardHistoryCount = 3; }),
         {false, std::nullopt}},
        {"forward without history",
         WindowAction::goForwardHistory,
         with([](WindowState& s) { s.backHistoryCount = 4; }),
         {false, std::nullopt}},
        {"forward with history",
         WindowAction::goForwardHistory,
         with([](WindowState& s) { s.forwardHistoryCount = 100; }),
         {true, std::nullopt}},
        {"previous on the first page",
         WindowAction::goToPreviousPage,
         with([](WindowState& s) { s.isLastPage = false; }),
         {false, std::nullopt}},
        {"previous in the middle", WindowAction::goToPreviousPage, middle, {true, std::nullopt}},
        {"next on the last page",
         WindowAction::goToNextPage,
         with([](WindowState& s) { s.isFirstPage = false; }),
         {false, std::nullopt}},
        {"next in the middle", WindowAction::goToNextPage, middle, {true, std::nullopt}},
        {"one page: neither way", WindowAction::goToNextPage, {}, {false, std::nullopt}},
        {"side bar shown", WindowAction::showHideSideBar, {}, {true, true}},
        {"side bar hidden",
         WindowAction::showHideSideBar,
         with([](WindowState& s) { s.sideBarHidden = true; }),
         {true, false}},
        {"thumbnails in thumbnail mode", WindowAction::showThumbnail, {}, {true, true}},
        {"thumbnails in outline mode",
         WindowAction::showThumbnail,
         with([](WindowState& s) { s.thumbnailMode = false; }),
         {true, false}},
        {"outline in thumbnail mode", WindowAction::showTableofContents, {}, {true, false}},
        {"outline in outline mode",
         WindowAction::showTableofContents,
         with([](WindowState& s) { s.thumbnailMode = false; }),
         {true, true}},
        // The mode's check mark stays while the side bar is hidden.
        {"outline checked while hidden",
         WindowAction::showTableofContents,
         with([](WindowState& s) {
             // Setting both fields shows that the mark depends on the mode alone: the outline item
             // stays `{true, true}` here, the same answer as with the side bar visible.
             s.thumbnailMode = false;
             s.sideBarHidden = true;
         }),
         {true, true}},
        {"thumbnails checked while hidden",
         WindowAction::showThumbnail,
         with([](WindowState& s) { s.sideBarHidden = true; }),
         {true, true}},
        // Rows that other commands own answer as any other action.
        {"page jump", WindowAction::showPageJumpSheet, {}, {true, std::nullopt}},
    };
    for (const Case& c : cases) {
        // The trace lasts for one loop pass and adds the case name to a failure, since the
        // expectation line is the same for every row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qm::validateMenuItem(c.action, c.state), c.expected);
    }
}

// Covers items where the enabled flag and the check mark come from different fields. For drag
// mode, `canDragMove` enables the item and `dragMode` checks it, so `dragMode` alone gives
// `{false, true}` and `canDragMove` alone gives `{true, false}`.
TEST(MenuValidationTest, ZoomLayoutDirectionRotationAndDragRows) {
    struct Case {
        const char* name;
        WindowAction action;
        WindowState state;
        MenuItemValidation expected;
    };
    // Leaves `layoutMode` at its default of 0, so the result is two pages without continuous
    // scrolling. Direction 0 checks the left to right item and 1 checks right to left:
    // `twoPage(1)` expects `{true, false}` for the first and `{true, true}` for the second.
    const auto twoPage = [](int direction) {
        return with([direction](WindowState& s) {
            s.twoPage = true;
            s.pageDirection = direction;
        });
    };
    const Case cases[] = {
        {"fit mode off", WindowAction::toggleAutoFitMode, {}, {true, false}},
        {"fit mode on",
         WindowAction::toggleAutoFitMode,
         with([](WindowState& s) { s.fitToWindow = true; }),
         {true, true}},
        {"drag mode without scrollers",
         WindowAction::toggleMouseMoveMode,
         with([](WindowState& s) { s.dragMode = true; }),
         {false, true}},
        {"drag mode off with scrollers",
         WindowAction::toggleMouseMoveMode,
         with([](WindowState& s) { s.canDragMove = true; }),
         {true, false}},
        {"single page checked", WindowAction::singlePageLayout, {}, {true, true}},
        {"single page unchecked in two pages",
         WindowAction::singlePageLayout,
         twoPage(0),
         {true, false}},
        {"two pages checked", WindowAction::doublePageLayout, twoPage(0), {true, true}},
        {"two pages unchecked when continuous",
         WindowAction::doublePageLayout,
         with([](WindowState& s) {
             // The layout is the pair of both fields. With `twoPage` set, mode 0 checks the plain
             // two-page item and mode 1 moves the mark to the continuous one, so this same state
             // is used below with the opposite expectation.
             s.twoPage = true;
             s.layoutMode = 1;
         }),
         {true, false}},
        {"two pages continuous",
         WindowAction::doublePageContinuousLayout,
         with([](WindowState& s) {
             s.twoPage = true;
             s.layoutMode = 1;
         }),
         {true, true}},
        {"single continuous",
         WindowAction::singlePageContinuousLayout,
         with([](WindowState& s) { s.layoutMode = 1; }),
         {true, true}},
        {"cover off", WindowAction::changeShowCover, {}, {true, false}},
        {"cover on",
         WindowAction::changeShowCover,
         with([](WindowState& s) { s.hasCover = true; }),
         {true, true}},
        // The direction items show the direction also while they are disabled.
        {"left to right in one page", WindowAction::leftToRight, {}, {false, true}},
        {"right to left in one page",
         WindowAction::rightToLeft,
         with([](WindowState& s) { s.pageDirection = 1; }),
         {false, true}},
        {"left to right in two pages", WindowAction::leftToRight, twoPage(1), {true, false}},
        {"right to left in two pages", WindowAction::rightToLeft, twoPage(1), {true, true}},
        {"rotate right in one page",
         WindowAction::rotateSelectedPagesToRight,
         {},
         {true, std::nullopt}},
        {"rotate left in two pages",
         WindowAction::rotateSelectedPagesToLeft,
         twoPage(0),
         {false, std::nullopt}},
        {"rotate right in two pages",
         WindowAction::rotateSelectedPagesToRight,
         twoPage(0),
         {false, std::nullopt}},
        // Zoom items are always enabled, even at the limits.
        {"zoom in at the limit",
         WindowAction::zoomIn,
         with([](WindowState& s) {
             // At these values `canEnlarge` is false, as the predicate test at the end shows, yet
             // the menu item stays enabled. Linking the item to that predicate would break this
             // row.
             s.magnification = 6.0;
             s.targetMagnification = 6.0;
         }),
         {true, std::nullopt}},
        {"zoom out at the limit",
         WindowAction::zoomOut,
         with([](WindowState& s) {
             s.magnification = 0.05;
             s.targetMagnification = 0.05;
         }),
         {true, std::nullopt}},
        {"actual size at 1", WindowAction::zoomToActualSize, {}, {true, std::nullopt}},
        {"zoom to fit", WindowAction::zoomToFit, {}, {true, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qm::validateMenuItem(c.action, c.state), c.expected);
    }
}

// Every action against three windows; an action added later without a row here fails.
TEST(MenuValidationTest, EveryActionInThreeWindows) {
    // A freshly opened one-page document: defaults everywhere.
    const WindowState fresh;
    // Every switch on: two pages continuous, right to left, a middle page, both histories, the
    // side bar hidden in outline mode, the inspector shown, search hits and a selection, and
    // zoomed to the largest magnification.
    const WindowState busy = with([](WindowState& s) {
        // Each field set below differs from its default, so a rule that ignores its field gives
        // the fresh answer and fails in this window.
        s.magnification = 6.0;
        s.targetMagnification = 6.0;
        s.backHistoryCount = 2;
        s.forwardHistoryCount = 1;
        s.isFirstPage = false;
        s.isLastPage = false;
        s.twoPage = true;
        // Together with `twoPage` this selects the continuous two-page layout, so of the four
        // layout rows only `doublePageContinuousLayout` expects a check mark here.
        s.layoutMode = 1;
        s.pageDirection = 1;
        s.hasCover = true;
        s.fitToWindow = true;
        s.dragMode = true;
        s.canDragMove = true;
        s.sideBarHidden = true;
        // Moves the check mark from `showThumbnail` to `showTableofContents`. The hidden side bar
        // affects only the mark of `showHideSideBar`.
        s.thumbnailMode = false;
        s.inspectorVisible = true;
        s.hasSearchHits = true;
        s.selectedElementCount = 2;
    });
    // Two pages side by side on the last spread, drag mode on without scrollers, the side bar
    // hidden in thumbnail mode, and a selection left from a search that has ended.
    const WindowState mixed = with([](WindowState& s) {
        s.magnification = 0.05;
        s.targetMagnification = 0.05;
        s.backHistoryCount = 1;
        // `isLastPage` keeps its default of true, so Previous is enabled and Next is not. Likewise
        // only the back history is filled, which separates Back from Forward.
        s.isFirstPage = false;
        s.twoPage = true;
        // `canDragMove` stays false, so the drag item is expected to be disabled but still
        // checked.
        s.dragMode = true;
        s.sideBarHidden = true;
        // `hasSearchHits` stays false, so this window separates Copy, which is enabled, from
        // `goSearchNext` and `goSearchBack`, which are not.
        s.selectedElementCount = 1;
    });

    // Stands for an item without a check mark and keeps the table narrow. Writing false instead
    // would expect an unchecked mark and fail.
    constexpr std::nullopt_t none = std::nullopt;
    // Rows are filled by position, so the three expectations must stay in the order fresh, busy,
    // mixed. Swapping two members would still compile, because they share a type.
    struct Row {
        WindowAction action;
        MenuItemValidation fresh;
        MenuItemValidation busy;
        MenuItemValidation mixed;
    };
    const Row rows[] = {
        // Zoom items are on at the limits too.
        {WindowAction::zoomIn, {true, none}, {true, none}, {true, none}},
        {WindowAction::zoomOut, {true, none}, {true, none}, {true, none}},
        {WindowAction::zoomToActualSize, {true, none}, {true, none}, {true, none}},
        {WindowAction::zoomToFit, {true, none}, {true, none}, {true, none}},
        {WindowAction::toggleAutoFitMode, {true, false}, {true, true}, {true, false}},
        {WindowAction::toggleMouseMoveMode, {false, false}, {true, true}, {false, true}},
        {WindowAction::singlePageLayout, {true, true}, {true, false}, {true, false}},
        {WindowAction::singlePageContinuousLayout, {true, false}, {true, false}, {true, false}},
        {WindowAction::doublePageLayout, {true, false}, {true, false}, {true, true}},
        {WindowAction::doublePageContinuousLayout, {true, false}, {true, true}, {true, false}},
        {WindowAction::changeShowCover, {true, false}, {true, true}, {true, false}},
        // Off with one page at a time, but the direction stays checked.
        {WindowAction::leftToRight, {false, true}, {true, false}, {true, true}},
        {WindowAction::rightToLeft, {false, false}, {true, true}, {true, false}},
        {WindowAction::rotateSelectedPagesToLeft, {true, none}, {false, none}, {false, none}},
        {WindowAction::rotateSelectedPagesToRight, {true, none}, {false, none}, {false, none}},
        {WindowAction::goToPreviousPage, {false, none}, {true, none}, {true, none}},
        {WindowAction::goToNextPage, {false, none}, {true, none}, {false, none}},
        {WindowAction::showPageJumpSheet, {true, none}, {true, none}, {true, none}},
        {WindowAction::goBackHistory, {false, none}, {true, none}, {true, none}},
        {WindowAction::goForwardHistory, {false, none}, {true, none}, {false, none}},
        {WindowAction::showHideSideBar, {true, true}, {true, false}, {true, false}},
        // The side bar's mode keeps its check mark while the side bar is hidden.
        {WindowAction::showThumbnail, {true, true}, {true, false}, {true, true}},
        {WindowAction::showTableofContents, {true, false}, {true, true}, {true, false}},
        {WindowAction::showHideInspector, {true, false}, {true, true}, {true, false}},
        {WindowAction::showSearchDialog, {true, none}, {true, none}, {true, none}},
        {WindowAction::goSearchNext, {false, none}, {true, none}, {false, none}},
        {WindowAction::goSearchBack, {false, none}, {true, none}, {false, none}},
        // Copy follows the selection, which outlives the search.
        {WindowAction::copy, {false, none}, {true, none}, {true, none}},
    };
    // The loop runs over the list of actions and not over the table, which is how an action
    // without a row gets noticed. Row order does not matter, but with two rows for one action only
    // the first is used.
    for (const WindowAction action : qm::kAllWindowActions) {
        SCOPED_TRACE(std::string(qm::windowActionName(action)));
        const Row* const row = std::find_if(std::begin(rows), std::end(rows),
                                            [&](const Row& r) { return r.action == action; });
        // The end iterator must not be dereferenced, so a missing row is reported and skipped
        // before the comparisons. The remaining actions are still checked.
        if (row == std::end(rows)) {
            ADD_FAILURE() << "no expected validation";
            continue;
        }
        // The trace names only the action, so the streamed word tells which of the three windows
        // disagreed.
        EXPECT_EQ(qm::validateMenuItem(action, fresh), row->fresh) << "fresh";
        EXPECT_EQ(qm::validateMenuItem(action, busy), row->busy) << "busy";
        EXPECT_EQ(qm::validateMenuItem(action, mixed), row->mixed) << "mixed";
    }
}

// Tests the predicates without going through a menu action, since the zoom items stay enabled at
// the limits and so cannot reveal what `canEnlarge` and `canShrink` return.
TEST(MenuValidationTest, StatePredicates) {
    struct Case {
        double magnification;
        double target;
        bool enlarge;
        bool shrink;
        bool actual;
    };
    const Case zoomCases[] = {
        {1.0, 1.0, true, true, true},
        {1.0, 1.5, true, true, true},
        {0.75, 1.0, true, true, true},
        {0.75, 1.5, true, true, false},
        // While an animation towards the limit runs, the target already decides.
        {3.0, 6.0, false, true, false},
        {6.0, 6.0, false, true, false},
        {0.1, 0.05, true, false, false},
        {0.05, 0.2, true, false, false},
        {7.0, 4.0, false, true, false},
    };
    for (const Case& c : zoomCases) {
        // `std::to_string` prints six decimals, so the second row appears as "1.000000 →
        // 1.500000".
        SCOPED_TRACE(std::to_string(c.magnification) + " → " + std::to_string(c.target));
        WindowState state;
        state.magnification = c.magnification;
        state.targetMagnification = c.target;
        // The rows need both the current and the target value below 6.0: 3.0 → 6.0 fails on the
        // target and 7.0 → 4.0 fails on the current value.
        EXPECT_EQ(qm::canEnlarge(state), c.enlarge);
        // The mirror case at the lower end, where both values must be above 0.05: 0.1 → 0.05 and
        // 0.05 → 0.2 are each expected to be false.
        EXPECT_EQ(qm::canShrink(state), c.shrink);
        // One of the two values being 1.0 is enough, so 1.0 → 1.5 and 0.75 → 1.0 both count as
        // actual scale. 0.75 → 1.5 passes through 1.0 but does not count.
        EXPECT_EQ(qm::isActualScale(state), c.actual);
    }

    struct Layout {
        int mode;
        bool twoPage;
        bool single;
        bool singleContinuous;
        bool dual;
        bool dualContinuous;
    };
    // Goes through the four combinations of mode 0 or 1 with one or two pages. Exactly one of the
    // four layout predicates is true in each, which matches the menu showing a single checked
    // layout.
    for (const Layout l :
         {Layout{0, false, true, false, false, false}, Layout{1, false, false, true, false, false},
          Layout{0, true, false, false, true, false}, Layout{1, true, false, false, false, true}}) {
        SCOPED_TRACE(std::to_string(l.mode) + (l.twoPage ? " two" : " one"));
        WindowState state;
        state.layoutMode = l.mode;
        state.twoPage = l.twoPage;
        EXPECT_EQ(qm::isSinglePage(state), l.single);
        EXPECT_EQ(qm::isSingleContinous(state), l.singleContinuous);
        EXPECT_EQ(qm::isDoublePage(state), l.dual);
        EXPECT_EQ(qm::isDoubleContinous(state), l.dualContinuous);
        // Rotation depends on `twoPage` alone: it is expected in both one-page modes and in
        // neither two-page mode, in line with the rotate rows of the menu tables.
        EXPECT_EQ(qm::canRotate(state), !l.twoPage);
    }
}

}  // namespace
