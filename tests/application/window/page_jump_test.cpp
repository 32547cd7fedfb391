/*
 * Pins down, in two tables, how typed text turns into a page number and how that 1-based number
 * turns into a 0-based page index. Text without a leading integer reads as 0, and both index
 * functions answer 0 with no page.
 */
#include "application/window/page_jump.h"

#include <gtest/gtest.h>

#include <QString>

#include <climits>
#include <optional>

namespace {

TEST(PageJumpTest, TheLeadingIntegerIsRead) {
    struct Case {
        const char16_t* text;
        int value;
    };
    // Whitespace is skipped before a number but not between a sign and its digits, so "- 4" reads
    // as 0 while "-3" reads as -3.
    const Case cases[] = {
        {u"0", 0},
        {u"", 0},
        {u"abc", 0},
        {u"12abc", 12},
        {u" 7", 7},
        {u"\t\n 42 ", 42},
        {u"7 8", 7},
        {u"-3", -3},
        {u"+4", 4},
        {u"- 4", 0},
        {u"a12", 0},
        {u"007", 7},
        // Beyond int the value saturates rather than wrapping.
        {u"99999999999", INT_MAX},
        {u"2147483647", INT_MAX},
        {u"2147483648", INT_MAX},
        {u"-2147483648", INT_MIN},
        {u"-99999999999999999999999999", INT_MIN},
        {u"184467440737095516161", INT_MAX},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(qm::leadingIntValue(text), c.value);
    }
}

TEST(PageJumpTest, NumbersOutsideTheDocumentAreDroppedOrLowered) {
    struct Case {
        long long number;
        std::uint64_t pages;
        // Past the last page the two differ: 11 of 10 gives the sheet no index, while the toolbar
        // falls back to the last page, index 9. Below 1, or in a document without pages, neither
        // gives an index.
        std::optional<long long> sheet;
        std::optional<long long> toolbar;
    };
    const Case cases[] = {
        {1, 10, 0, 0},
        {10, 10, 9, 9},
        {11, 10, std::nullopt, 9},
        {INT_MAX, 10, std::nullopt, 9},
        {0, 10, std::nullopt, std::nullopt},
        {-5, 10, std::nullopt, std::nullopt},
        {INT_MIN, 10, std::nullopt, std::nullopt},
        {1, 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " of " + std::to_string(c.pages));
        EXPECT_EQ(qm::sheetPageIndex(c.number, c.pages), c.sheet);
        EXPECT_EQ(qm::toolbarPageIndex(c.number, c.pages), c.toolbar);
    }
}

}  // namespace
