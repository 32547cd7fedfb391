/*
 * Checks stepping through search hits as a ring and jumping to the hit nearest a page. A result
 * keeps its items in the order added, with one current index that next(), prev() and the two move
 * calls change; nextIndex(), prevIndex() and their item counterparts look ahead without moving it.
 * An empty result may hold index 0 or -1, and neither yields an item.
 */
#include "analysis/pdf_search_result.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/pdf_text_block.h"

namespace {

// The items get empty text blocks, since these tests look at nothing but page numbers and
// positions.
PDFSearchResult resultOnPages(const std::vector<long long>& pages) {
    PDFSearchResult result;
    for (long long page : pages) {
        result.addResultItem(
            std::make_shared<const PDFSearchResultItem>(page, std::make_shared<PDFTextBlock>()));
    }
    // A null item must be ignored: the count checked below equals the number of pages passed in.
    result.addResultItem(nullptr);
    return result;
}

TEST(PDFSearchResultTest, NextAndPrevWrap) {
    struct Case {
        int count;
        long long afterNext;
        long long afterPrevFromStart;
    };
    // With no hits the index stays at 0 going forward and becomes -1 going back. One hit wraps to
    // itself; with three, going back from 0 wraps to 2.
    const std::vector<Case> cases = {{0, 0, -1}, {1, 0, 0}, {3, 1, 2}};
    for (const Case& c : cases) {
        PDFSearchResult result = resultOnPages(std::vector<long long>(c.count, 1));
        EXPECT_EQ(result.count(), c.count);
        EXPECT_EQ(result.nextIndex(), c.afterNext) << c.count;
        EXPECT_EQ(result.prevIndex(), c.afterPrevFromStart) << c.count;
        EXPECT_EQ(result.nextResult() != nullptr, c.count > 0) << c.count;
        EXPECT_EQ(result.prevResult() != nullptr, c.count > 0) << c.count;

        result.next();
        EXPECT_EQ(result.curResultIndex(), c.afterNext) << c.count;
        EXPECT_EQ(result.curResult() != nullptr, c.count > 0) << c.count;

        // A fresh result, because next() has already moved the other one from its start.
        PDFSearchResult back = resultOnPages(std::vector<long long>(c.count, 1));
        back.prev();
        EXPECT_EQ(back.curResultIndex(), c.afterPrevFromStart) << c.count;
        EXPECT_EQ(back.curResult() != nullptr, c.count > 0) << c.count;
        // From -1 on an empty result, stepping stays within -1..0 and never yields an item.
        back.prev();
        back.next();
        EXPECT_EQ(back.curResult() != nullptr, c.count > 0) << c.count;
    }
    // With three hits, a full round in each direction returns to the start.
    PDFSearchResult three = resultOnPages({1, 2, 3});
    std::vector<long long> forward;
    std::vector<long long> backward;
    // Forward records before it steps and backward steps before it records, so four rounds over
    // three hits give 1, 2, 3, 1 and 3, 2, 1, 3.
    for (int i = 0; i < 4; ++i) {
        forward.push_back(three.curResult()->number());
        three.next();
    }
    PDFSearchResult threeBack = resultOnPages({1, 2, 3});
    for (int i = 0; i < 4; ++i) {
        threeBack.prev();
        backward.push_back(threeBack.curResult()->number());
    }
    EXPECT_EQ(forward, (std::vector<long long>{1, 2, 3, 1}));
    EXPECT_EQ(backward, (std::vector<long long>{3, 2, 1, 3}));
}

// With pages in ascending order, moving after picks the first hit on the page or later, and moving
// before picks the last hit on the page or earlier. For hits on 1, 3, 3, 5 and page 4, that is
// index 3 and index 2. When nothing qualifies, after keeps the index while before wraps to the
// last hit, or to -1 if there is none.
TEST(PDFSearchResultTest, MovesToPages) {
    struct Case {
        const char* name;
        std::vector<long long> pages;
        long long start;  // steps of next() before the move
        bool after;
        long long page;
        long long index;
    };
    const std::vector<Case> cases = {
        {"after: equal page picks its first hit", {1, 3, 3, 5}, 0, true, 3, 1},
        {"after: between pages", {1, 3, 3, 5}, 0, true, 4, 3},
        {"after: past every hit leaves the index", {1, 3, 3, 5}, 2, true, 6, 2},
        {"after: empty result leaves the index", {}, 0, true, 1, 0},
        {"before: equal page picks its last hit", {1, 3, 3, 5}, 0, false, 3, 2},
        {"before: between pages", {1, 3, 3, 5}, 0, false, 4, 2},
        {"before: ahead of every hit picks the last", {2, 3}, 0, false, 1, 1},
        {"before: empty result", {}, 0, false, 1, -1},
    };
    for (const Case& c : cases) {
        PDFSearchResult result = resultOnPages(c.pages);
        // Starting at index 2 in one case tells an index left alone from one reset to 0.
        for (long long i = 0; i < c.start; ++i) {
            result.next();
        }
        if (c.after) {
            result.moveResultAfterPage(c.page);
        } else {
            result.moveResultBeforePage(c.page);
        }
        EXPECT_EQ(result.curResultIndex(), c.index) << c.name;
    }
}

}  // namespace
