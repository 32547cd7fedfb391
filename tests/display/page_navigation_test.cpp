/*
 * Checks the page-stepping rules of a viewer that shows either single pages or two-page spreads. A
 * small shape value (page count, two-page flag, cover flag) feeds free functions that find a
 * spread's first page, step back and forth, filter jump requests and pick the page nearest to a
 * point. The functions speak in zero-based page indices and answer with the first page of a spread
 * rather than its second. The last two tests cover quarter turns, first as plain arithmetic and
 * then as a change written into a real layout object.
 */
#include "display/page_navigation.h"

#include <gtest/gtest.h>

#include <optional>

#include <vector>
#include "display/pdf_field_layout.h"
#include "platform/page_table.h"

namespace {

using qm::SpreadShape;

// The fields are the page count, the two-page flag and the cover flag, in that order.
constexpr SpreadShape kSingle3{3, false, false};
constexpr SpreadShape kCover2{2, true, true};
constexpr SpreadShape kCover6{6, true, true};
constexpr SpreadShape kCover5{5, true, true};
// Five pages without a cover pair up as 0-1 and 2-3, which leaves page 4 alone; kCover5 pairs the
// same count as 0, 1-2, 3-4.
constexpr SpreadShape kPlain5{5, true, false};

// Without a cover the pairs begin on even indices, so page 3 starts at 2. A cover takes page 0 for
// itself and moves the pairs to odd indices, so page 2 starts at 1. Single pages are their own
// start.
TEST(PageNavigationTest, SpreadStarts) {
    const struct {
        SpreadShape shape;
        long long page;
        long long start;
    } cases[] = {
        {kSingle3, 1, 1}, {kSingle3, 2, 2}, {kPlain5, 0, 0}, {kPlain5, 1, 0}, {kPlain5, 3, 2},
        {kPlain5, 4, 4},  {kCover6, 0, 0},  {kCover6, 1, 1}, {kCover6, 2, 1}, {kCover6, 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::spreadStartOf(c.page, c.shape), c.start)
            << "page " << c.page << " count " << c.shape.count << " cover " << c.shape.hasCover;
    }
}

// The current page may be either half of a spread: page 2 of the six-page cover shape counts as
// spread 1-2, so back is 0 and on is 3. At either end the step functions return the start of the
// current spread instead of an index outside the document, so a caller needs the canMove functions
// to tell a real step from standing still.
TEST(PageNavigationTest, PreviousAndNextPages) {
    const struct {
        const char* name;
        SpreadShape shape;
        long long current;
        long long previous;
        long long next;
        bool canGoBack;
        bool canGoOn;
    } cases[] = {
        {"single first", kSingle3, 0, 0, 1, false, true},
        {"single middle", kSingle3, 1, 0, 2, true, true},
        {"single last", kSingle3, 2, 1, 2, true, false},
        {"cover 2, cover", kCover2, 0, 0, 1, false, true},
        {"cover 2, last", kCover2, 1, 0, 1, true, false},
        {"cover 6, cover", kCover6, 0, 0, 1, false, true},
        {"cover 6, spread 1-2", kCover6, 1, 0, 3, true, true},
        {"cover 6, second page of 1-2", kCover6, 2, 0, 3, true, true},
        {"cover 6, spread 3-4", kCover6, 3, 1, 5, true, true},
        {"cover 6, lone last", kCover6, 5, 3, 5, true, false},
        {"cover 5, last spread", kCover5, 3, 1, 3, true, false},
        {"plain 5, spread 0-1", kPlain5, 1, 0, 2, false, true},
        {"plain 5, spread 2-3", kPlain5, 2, 0, 4, true, true},
        {"plain 5, lone last", kPlain5, 4, 2, 4, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::previousPageOf(c.current, c.shape), c.previous) << c.name;
        EXPECT_EQ(qm::nextPageOf(c.current, c.shape), c.next) << c.name;
        EXPECT_EQ(qm::canMoveToPreviousPage(c.current, c.shape), c.canGoBack) << c.name;
        EXPECT_EQ(qm::canMoveToNextPage(c.current, c.shape), c.canGoOn) << c.name;
    }
}

// With a count of zero there is no valid index, not even 0, so the functions that pick a page
// return nullopt. The cover shape is tried too, because a cover flag must not conjure up a page 0.
TEST(PageNavigationTest, NoPagesGoNowhere) {
    for (const SpreadShape shape : {SpreadShape{0, false, false}, SpreadShape{0, true, true}}) {
        EXPECT_FALSE(qm::canMoveToPreviousPage(0, shape));
        EXPECT_FALSE(qm::canMoveToNextPage(0, shape));
        EXPECT_EQ(qm::pageToShow(0, 0, shape), std::nullopt);
        EXPECT_EQ(qm::pageNearestToCenter({0, 0}, {}, {}, shape), std::nullopt);
    }
}

// A request is first checked against 0 to count - 1, then reduced to its spread start and compared
// with the current page. In the plain five-page shape, page 3 becomes 2: that is nothing new when
// 2 is current, but a move to 2 when 0 is current.
TEST(PageNavigationTest, PageToShowIgnoresOutsideAndCurrent) {
    const struct {
        const char* name;
        SpreadShape shape;
        long long requested;
        long long current;
        std::optional<long long> shown;
    } cases[] = {
        {"negative", kSingle3, -1, 0, std::nullopt},
        {"count", kSingle3, 3, 0, std::nullopt},
        {"current", kSingle3, 1, 1, std::nullopt},
        {"other", kSingle3, 2, 0, 2},
        {"second page of current spread", kPlain5, 3, 2, std::nullopt},
        {"second page of another spread", kPlain5, 3, 0, 2},
        {"cover spread", kCover6, 4, 0, 3},
        {"last of plain 5", kPlain5, 4, 0, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::pageToShow(c.requested, c.current, c.shape), c.shown) << c.name;
    }
}

// The box gives the size and the centre gives the place in the field. Rotation keeps its default,
// since these tests measure distance between centres.
pdf::pdf_page_info pageAt(std::size_t index, double cx, double cy) {
    pdf::pdf_page_info page;
    page.index = index;
    page.box = {0, 0, 100, 100};
    page.center = {cx, cy};
    return page;
}

// The tie case puts the point at y 230, which is 60 away from both centre 170 and centre 290, and
// the lower index wins. In the row case (160, 170) is nearest to page 3 at (150, 170), and the
// answer is then reduced to spread start 2.
TEST(PageNavigationTest, NearestPageToTheVisibleCentre) {
    // A column of 100-point pages 20 points apart, and a row of two for the spread case.
    const std::vector<pdf::pdf_page_info> column = {pageAt(0, 50, 50), pageAt(1, 50, 170),
                                                    pageAt(2, 50, 290), pageAt(3, 50, 410)};
    const std::vector<pdf::pdf_page_info> rows = {pageAt(0, 50, 50), pageAt(1, 150, 50),
                                                  pageAt(2, 50, 170), pageAt(3, 150, 170)};
    const struct {
        const char* name;
        const std::vector<pdf::pdf_page_info>* pages;
        SpreadShape shape;
        qm::PointD center;
        // A location and a length, so {1, 3} covers pages 1 to 3 and {3, 0} covers none.
        PageRange range;
        long long expected;
    } cases[] = {
        {"inside page 2", &column, {4, false, false}, {50, 280}, {1, 3}, 2},
        {"tie between 1 and 2 keeps the lower", &column, {4, false, false}, {50, 230}, {1, 2}, 1},
        {"only the visible range counts", &column, {4, false, false}, {50, 50}, {2, 2}, 2},
        {"empty range gives its location", &column, {4, false, false}, {50, 50}, {3, 0}, 3},
        {"right page of a row gives its start", &rows, {4, true, false}, {160, 170}, {0, 4}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::pageNearestToCenter(c.center, *c.pages, c.range, c.shape), c.expected)
            << c.name;
    }
}

// A left turn takes one from the rotation and a right turn adds one, wrapping within 0 to 3: 0
// turned left is 3, and 3 turned right is 0. A two-page shape gives nullopt whatever the rotation,
// with or without a cover.
TEST(PageNavigationTest, QuarterTurnsOnlyInSinglePageLayouts) {
    const struct {
        int rotation;
        bool left;
        SpreadShape shape;
        std::optional<int> turned;
    } cases[] = {
        {0, true, kSingle3, 3}, {3, false, kSingle3, 0},          {1, false, kSingle3, 2},
        {2, true, kSingle3, 1}, {0, true, kPlain5, std::nullopt}, {3, false, kCover6, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::quarterTurned(c.rotation, c.left, c.shape), c.turned)
            << c.rotation << (c.left ? " left" : " right") << " two-page " << c.shape.twoPage;
    }
}

// In paged mode the turn must reach both the page record and the copy held in the first slot, or
// the two would disagree. In continuous mode the slot is left alone. The return value tells
// whether anything was turned.
TEST(PageNavigationTest, TurningStoresTheRotationInTheLayout) {
    const struct {
        const char* name;
        bool twoPage;
        bool paged;
        long long current;
        bool left;
        bool turned;
        int pageRotation;
        int slotRotation;
    } cases[] = {
        {"paged, left from 0", false, true, 1, true, true, 3, 3},
        {"continuous keeps the slot", false, false, 1, false, true, 1, 0},
        {"two-page does nothing", true, true, 0, true, false, 0, 0},
        {"outside the layout", false, true, 7, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        pdf::pdf_field_layout layout(qm::PageTable{}, pdf::page_box::crop);
        // The empty table yields no pages, so the three records added here start with rotation 0.
        layout.pages.resize(3);
        for (std::size_t i = 0; i < layout.pages.size(); ++i) {
            layout.pages[i].index = i;
            layout.pages[i].box = {0, 0, 100, 200};
        }
        layout.two_page = c.twoPage;
        // The slot holds a copy, so it is filled after the page's index and box are set. Case 7
        // lies outside the three pages and falls back to page 0, which lets the checks below show
        // that a refused turn changes nothing.
        layout.first = layout.pages[c.current < 3 ? static_cast<std::size_t>(c.current) : 0];
        EXPECT_EQ(qm::turnCurrentPage(layout, c.current, c.left, c.paged), c.turned) << c.name;
        const std::size_t index = c.current < 3 ? static_cast<std::size_t>(c.current) : 0;
        EXPECT_EQ(layout.pages[index].rotation, c.pageRotation) << c.name;
        EXPECT_EQ(layout.first.rotation, c.slotRotation) << c.name;
        // The other pages keep theirs.
        for (std::size_t i = 0; i < layout.pages.size(); ++i) {
            if (i != index) {
                EXPECT_EQ(layout.pages[i].rotation, 0) << c.name << " page " << i;
            }
        }
    }
}

}  // namespace
