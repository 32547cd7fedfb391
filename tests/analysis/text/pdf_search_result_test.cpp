/*
 * Checks stepping and page jumps over a list of search hits with a current index that starts at 0.
 * Two helpers build the same list in two forms, finished items and ranges of characters on parsed
 * pages, so the jump test can demand equal behaviour from both. Stepping wraps at the ends, and an
 * empty list has no current item, whatever its index. The page jumps are tried on hits in
 * ascending page order.
 */
#include "analysis/text/pdf_search_result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/pipeline/pdf_parse_page.h"
#include "analysis/text/pdf_text_block.h"

namespace {

PDFSearchResult resultOnPages(const std::vector<long long>& pages) {
    PDFSearchResult result;
    for (long long page : pages) {
        result.addResultItem(
            std::make_shared<const PDFSearchResultItem>(page, std::make_shared<PDFTextBlock>()));
    }
    // A null item has to leave the list as it is; the callers' checks of count() would fail if it
    // were added.
    result.addResultItem(nullptr);
    return result;
}

// The same hits kept as ranges of pages' characters: each run of equal numbers is one page.
PDFSearchResult lazyResultOnPages(const std::vector<long long>& pages) {
    PDFSearchResult result;
    result.addPageHits(nullptr, {{0, 1}});
    // For {1, 3, 3, 5} this makes three pages; the one numbered 3 holds two characters and two
    // hits. Equal numbers that are not adjacent would become separate pages.
    for (std::size_t i = 0; i < pages.size();) {
        std::size_t end = i;
        while (end < pages.size() && pages[end] == pages[i]) {
            ++end;
        }
        auto info = std::make_shared<const PDFPageInfo>(static_cast<std::uint64_t>(pages[i]));
        auto page = std::make_shared<PDFParsePage>(info);
        std::vector<PDFTextRef> texts;
        std::vector<PDFParsePage::Hit> hits;
        for (std::size_t k = i; k < end; ++k) {
            // Taken before the push, texts.size() is the index the new character will get, so the
            // hits of a page are {0, 1}, {1, 1} and so on, one character each.
            hits.push_back({static_cast<std::uint32_t>(texts.size()), 1});
            texts.push_back(std::make_shared<const PDFText>(info, u'x', qm::RectD(0, 0, 1, 1)));
        }
        page->setTexts(texts);
        result.addPageHits(page, hits);
        i = end;
    }
    return result;
}

TEST(PDFSearchResultTest, NextAndPrevWrap) {
    struct Case {
        int count;
        long long afterNext;
        long long afterPrevFromStart;
    };
    // With three hits and index 0, next gives 1 and prev wraps to 2. With none, next stays at 0
    // and prev goes to -1.
    const std::vector<Case> cases = {{0, 0, -1}, {1, 0, 0}, {3, 1, 2}};
    for (const Case& c : cases) {
        PDFSearchResult result = resultOnPages(std::vector<long long>(c.count, 1));
        EXPECT_EQ(result.count(), c.count);
        // These four calls only look ahead; the index is still 0 afterwards, or next() below would
        // not land on afterNext.
        EXPECT_EQ(result.nextIndex(), c.afterNext) << c.count;
        EXPECT_EQ(result.prevIndex(), c.afterPrevFromStart) << c.count;
        EXPECT_EQ(result.nextResult() != nullptr, c.count > 0) << c.count;
        EXPECT_EQ(result.prevResult() != nullptr, c.count > 0) << c.count;

        result.next();
        EXPECT_EQ(result.curResultIndex(), c.afterNext) << c.count;
        EXPECT_EQ(result.curResult() != nullptr, c.count > 0) << c.count;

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
    for (int i = 0; i < 4; ++i) {
        // The number is read before the step here but after it in the backward loop, so forward
        // starts with 1 and backward with 3.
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

TEST(PDFSearchResultTest, MovesToPages) {
    struct Case {
        const char* name;
        std::vector<long long> pages;
        long long start;  // steps of next() before the move
        bool after;
        long long page;
        long long index;
    };
    // A move forward looks for the first hit at or after the page, a move back for the last hit at
    // or before it. For {1, 3, 3, 5} and page 4 these are index 3 and index 2. With no match the
    // two differ: forward keeps the index, back goes to count - 1, which is -1 for an empty
    // result.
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
        for (const bool lazy : {false, true}) {
            PDFSearchResult result = lazy ? lazyResultOnPages(c.pages) : resultOnPages(c.pages);
            ASSERT_EQ(result.count(), static_cast<long long>(c.pages.size())) << c.name;
            for (long long i = 0; i < c.start; ++i) {
                result.next();
            }
            if (c.after) {
                result.moveResultAfterPage(c.page);
            } else {
                result.moveResultBeforePage(c.page);
            }
            EXPECT_EQ(result.curResultIndex(), c.index) << c.name << (lazy ? " (page hits)" : "");
            const PDFSearchResultItemRef item = result.curResult();
            if (c.index >= 0 && c.index < result.count()) {
                ASSERT_NE(item, nullptr) << c.name;
                EXPECT_EQ(item->number(), c.pages[static_cast<std::size_t>(c.index)]) << c.name;
            }
        }
    }
}

// Items given whole and hits kept as page ranges keep their order when mixed.
TEST(PDFSearchResultTest, GivenItemsAndPageHitsInterleave) {
    PDFSearchResult result = resultOnPages({1});
    const PDFSearchResult lazy = lazyResultOnPages({2, 2});
    // Stepping changes the index, so a copy is walked and lazy can stay const.
    PDFSearchResult walk = lazy;
    for (int i = 0; i < 2; ++i) {
        result.addResultItem(walk.curResult());
        walk.next();
    }
    auto info = std::make_shared<const PDFPageInfo>(3);
    auto page = std::make_shared<PDFParsePage>(info);
    page->setTexts(std::vector<PDFTextRef>{
        std::make_shared<const PDFText>(info, u'y', qm::RectD(5, 6, 7, 8))});
    result.addPageHits(page, {{0, 1}});
    result.addResultItem(
        std::make_shared<const PDFSearchResultItem>(4, std::make_shared<PDFTextBlock>()));
    std::vector<long long> numbers;
    for (long long i = 0; i < result.count(); ++i) {
        numbers.push_back(result.curResult()->number());
        result.next();
    }
    EXPECT_EQ(numbers, (std::vector<long long>{1, 2, 2, 3, 4}));
    // Five steps over five hits have brought the index back to 0. The move then lands on index 3,
    // the hit kept as a range, and its rectangle shows that the item is built from that page's
    // character.
    result.moveResultAfterPage(3);
    const PDFSearchResultItemRef item = result.curResult();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->result()->rectInPDF(), qm::RectD(5, 6, 7, 8));
}

}  // namespace
