/*
 * Checks how a visible rectangle becomes a run of pages. A helper lays out equal 600 × 800 pages
 * in one continuous layout, singly or in pairs, and a table compares visiblePageRange with
 * hand-computed results for rectangles that cut pages, meet page edges exactly, or lie past the
 * first or last page top.
 */
#include "display/visible_page_range.h"

#include <gtest/gtest.h>

namespace {

using qm::RectD;

pdf::pdf_field_layout continuousLayout(int pages, bool twoPage, bool cover) {
    std::vector<qm::PageGeometry> geometry(static_cast<std::size_t>(pages),
                                           {RectD{0, 0, 600, 800}, RectD{0, 0, 600, 800}, 0});
    pdf::pdf_field_layout layout(qm::PageTable(std::move(geometry)), pdf::page_box::crop);
    layout.two_page = twoPage;
    layout.has_cover = cover;
    layout.gap = 5;
    layout.layout_continuous();
    return layout;
}

// Rows (or pages) of 800 points with a margin of 16: row k starts at 16 + 816·k.
double rowTop(int k) {
    return 16 + 816.0 * k;
}

TEST(VisiblePageRangeTest, FromThePageCrossingTheTopToTheLastStartingAboveTheBottom) {
    const struct {
        const char* label;
        bool twoPage;
        bool cover;
        RectD visible;
        // First page index and page count: {3, 2} means pages 3 and 4.
        PageRange range;
    } cases[] = {
        {"lower half of 3, upper half of 4", false, false, {0, rowTop(3) + 400, 600, 816}, {3, 2}},
        {"top exactly at page 4, bottom exactly at page 5",
         false,
         false,
         {0, rowTop(4), 600, 816},
         {3, 3}},
        {"above the first page's top", false, false, {0, 0, 600, 10}, {0, 0}},
        {"the margin and page 0", false, false, {0, 0, 600, 100}, {0, 1}},
        {"below the last page's top", false, false, {0, rowTop(9) + 10, 600, 2000}, {9, 1}},
        {"rows without cover: start 5 becomes 4",
         true,
         false,
         {0, rowTop(2) + 100, 1205, 400},
         {4, 2}},
        {"rows with cover: start 4 becomes 3", true, true, {0, rowTop(2) + 100, 1205, 400}, {3, 2}},
        {"rows with cover: start 0 stays", true, true, {0, 100, 1205, 100}, {0, 1}},
    };
    // In the second case the view runs from 3280 to 4096. Page 3 ends at 3264 yet still counts,
    // and so does page 5, whose top is exactly 4096, hence {3, 3}. With a cover, page 0 has row 0
    // to itself, so row 2 holds pages 3 and 4.
    for (const auto& c : cases) {
        const auto layout = continuousLayout(10, c.twoPage, c.cover);
        EXPECT_EQ(visiblePageRange(layout, c.visible), c.range) << c.label;
    }
}

TEST(VisiblePageRangeTest, EmptyDocumentHasAnEmptyRange) {
    const auto layout = continuousLayout(0, false, false);
    EXPECT_EQ(visiblePageRange(layout, {0, 0, 100, 100}), (PageRange{0, 0}));
    EXPECT_FALSE(PageRange{}.contains(0));
    EXPECT_TRUE((PageRange{3, 2}).contains(4));
    EXPECT_FALSE((PageRange{3, 2}).contains(5));
}

}  // namespace
