/*
 * Checks that a text search reports the place and length of its matches, on pages that fold unit
 * for unit and on pages that do not. One table drives the test: a helper builds a searcher over
 * the case's text, runs the needle through it and turns the matches into pairs that compare with
 * the expected list, order included.
 */
#include "analysis/text/pdf_text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Hits = std::vector<std::pair<std::size_t, std::size_t>>;

// The searcher is built anew for each call, so no searcher state carries over between cases.
Hits find(std::u16string_view text, std::u16string_view needle) {
    Hits hits;
    for (const PDFTextSearch::Match& match : PDFTextSearch(text).find(needle)) {
        hits.emplace_back(match.location, match.length);
    }
    return hits;
}

// Pages whose every unit folds to one unit take a shorter way than pages with ligatures,
// accents, combining marks or astral characters; both must find the same things.
TEST(PDFTextSearchTest, MatchesInPlainAndComposedTexts) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string needle;
        Hits expected;
    };
    // Locations and lengths count UTF-16 units of the page, not letters of the needle: the
    // one-unit ligature matches the two-letter "fi" as {0, 1}, an astral character has length 2,
    // and "cafe" with a combining mark takes 5 units from location 5.
    const Case cases[] = {
        {"case folds", u"Structure structure STRUCTURE", u"sTrUcTuRe", {{0, 9}, {10, 9}, {20, 9}}},
        {"overlapping", u"aaaa", u"aa", {{0, 2}, {1, 2}, {2, 2}}},
        {"punctuation folds to itself", u"don\u2019t DON\u2019T", u"Don\u2019t", {{0, 5}, {6, 5}}},
        {"Greek and Cyrillic fold",
         u"\u03A3\u039F\u03A6\u0399\u0391 \u041C\u0418\u0420",
         u"\u03C3\u03BF\u03C6\u03B9\u03B1 \u043C\u0438\u0440",
         {{0, 9}}},
        {"ligature needle on a plain page", u"a file", u"\uFB01", {{2, 2}}},
        {"accented needle on a plain page", u"cafe", u"caf\u00E9", {}},
        {"astral needle on a plain page", u"abc", u"\U0001D400", {}},
        {"empty needle", u"abc", u"", {}},
        {"needle longer than the text", u"ab", u"abc", {}},
        {"CJK",
         u"\u65E5\u672C\u8A9E\u306E\u6587\u66F8\u65E5\u672C",
         u"\u65E5\u672C",
         {{0, 2}, {6, 2}}},
        {"ligature on the page", u"\uFB01le file", u"fi", {{0, 1}, {4, 2}}},
        {"accented page, plain needle", u"Caf\u00E9 cafe", u"cafe", {{5, 4}}},
        {"accented page, accented needle", u"CAF\u00C9 cafe\u0301", u"caf\u00E9", {{0, 4}, {5, 5}}},
        {"astral page", u"x\U0001D400y \U0001D400", u"\U0001D400", {{1, 2}, {5, 2}}},
        {"a match does not stop before a mark", u"cafe\u0301 cafe", u"cafe", {{6, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find(c.text, c.needle), c.expected);
    }
}

}  // namespace
