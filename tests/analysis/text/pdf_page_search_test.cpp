/*
 * Checks how a parsed page finds text and groups its characters into lines, and how a document
 * gathers the hits of its pages in page order. Pages are built by hand from characters whose x
 * position gives their index, so a hit can be traced back to a start and a count. Search folds
 * case and canonical equivalence, so the number of characters in a hit may differ from the length
 * of the needle. Several tests ask a fresh page from many threads at once, because what a page
 * derives from its texts is first made on request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/pipeline/pdf_parse_document.h"
#include "analysis/pipeline/pdf_parse_page.h"

namespace {

// One text per UTF-16 unit of `text`, the i-th at x = 10·i, with `pageNumber`'s info.
std::vector<PDFTextRef> textsOf(const std::u16string& text, const PDFPageInfoRef& info) {
    std::vector<PDFTextRef> texts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        texts.push_back(std::make_shared<const PDFText>(
            info, text[i], qm::RectD(10.0 * static_cast<double>(i), 0, 10, 12)));
    }
    return texts;
}

// The same characters in the same order (pages make new elements for each request).
bool sameTexts(const std::vector<PDFTextRef>& a, const std::vector<PDFTextRef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const PDFTextRef& x, const PDFTextRef& y) { return *x == *y; });
}

// An empty `text` still sets the texts, to an empty list, which differs from a page whose texts
// were never set.
std::shared_ptr<PDFParsePage> pageWith(const std::u16string& text, std::uint64_t number) {
    auto info = std::make_shared<const PDFPageInfo>(number);
    auto page = std::make_shared<PDFParsePage>(info);
    page->setTexts(textsOf(text, info));
    return page;
}

struct Hit {
    std::size_t first;
    std::size_t count;
    friend bool operator==(const Hit&, const Hit&) = default;
    friend void PrintTo(const Hit& hit, std::ostream* out) {
        *out << "{" << hit.first << ", " << hit.count << "}";
    }
};

// Turns blocks back into index ranges. The page must have its texts set, because the optional is
// dereferenced unchecked. An empty block is recorded as {size, 0}, a range that no expected hit
// has, so it shows up as a mismatch.
std::vector<Hit> hitsIn(const PDFParsePage& page, const std::u16string& needle) {
    std::vector<Hit> hits;
    const PDFPageTexts& texts = *page.texts();
    for (const PDFTextBlockRef& block : page.searchWithText(needle)) {
        const std::vector<PDFTextRef>& run = block->textArray();
        if (run.empty()) {
            hits.push_back({texts.size(), 0});
            continue;
        }
        std::size_t first = texts.size();
        // The loop keeps the last equal text, so it depends on equality taking the position in:
        // for "aaaa" each first letter would otherwise resolve to index 3. When nothing is equal,
        // `first` stays at the size and the check on the run fails.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (*texts[i] == *run.front()) {
                first = i;
            }
        }
        // The run is the consecutive texts from `first`.
        for (std::size_t k = 0; k < run.size(); ++k) {
            EXPECT_TRUE(first + k < texts.size() && *texts[first + k] == *run[k]);
        }
        hits.push_back({first, run.size()});
    }
    return hits;
}

TEST(PDFParsePageTest, SearchFoldsCaseAndCanonicalEquivalence) {
    struct Case {
        const char* name;
        std::u16string page;
        std::u16string needle;
        std::vector<Hit> hits;
    };
    // Hits are counted in page characters, not in needle units. "Straße" matches STRASSE as 6
    // characters because ß folds to ss, and a decomposed é covers 2. A match may not begin or end
    // inside what one character folds to, nor cut a letter from its combining mark, so "cafe" is
    // not found in "café" in either spelling and "f" is not found in the single character U+FB01.
    // Marks of different classes match in either order. The repeated cases check that equal
    // characters with different fold lengths keep their own indexes.
    const std::vector<Case> cases = {
        {"overlapping", u"aaaa", u"aa", {{0, 2}, {1, 2}, {2, 2}}},
        {"case", u"xABCyaBc", u"abc", {{1, 3}, {5, 3}}},
        {"upper needle", u"abc", u"ABC", {{0, 3}}},
        {"composed page, decomposed needle", u"caf\u00e9!", u"cafe\u0301", {{0, 4}}},
        {"decomposed page, composed needle", u"cafe\u0301!", u"caf\u00e9", {{0, 5}}},
        {"capital composed page", u"\u00c9t\u00e9", u"\u00e9t\u00e9", {{0, 3}}},
        {"composed page, bare letter", u"caf\u00e9", u"cafe", {}},
        {"decomposed page, bare letter", u"cafe\u0301", u"cafe", {}},
        {"bare letter in a composed page", u"\u00e9", u"e", {}},
        {"full folding: sharp s", u"Stra\u00dfe", u"STRASSE", {{0, 6}}},
        {"full folding inside a character is no match", u"\u00df", u"s", {}},
        {"combining marks in either order", u"xa\u0301\u0323y", u"A\u0323\u0301", {{1, 3}}},
        {"ligature folds to two letters", u"a\ufb01b", u"FI", {{1, 1}}},
        {"half a ligature is no match", u"\ufb01", u"f", {}},
        {"Kelvin sign", u"5\u212a", u"5k", {{0, 2}}},
        {"final sigma", u"\u039f\u03a3", u"\u03bf\u03c2", {{0, 2}}},
        {"empty needle", u"abc", u"", {}},
        {"needle longer than page", u"ab", u"abc", {}},
        {"lone high surrogate in the page",
         std::u16string(u"a") + char16_t(0xD800) + u"b",
         std::u16string(1, char16_t(0xD800)) + u"b",
         {{1, 2}}},
        {"lone surrogate needle against a pair",
         u"x\U0001F600",
         std::u16string(1, char16_t(0xD83D)),
         {}},
        {"supplementary character", u"x\U0001F600y", u"\U0001F600Y", {{1, 3}}},
        {"no texts", u"", u"a", {}},
        {"repeated accented letters keep their own places",
         u"\u00e9x\u00c9xe\u0301\u00e9",
         u"\u00e9",
         {{0, 1}, {2, 1}, {4, 2}, {6, 1}}},
        {"repeated ligatures keep their own places",
         u"\ufb01 \ufb01\ufb01",
         u"fi",
         {{0, 1}, {2, 1}, {3, 1}}},
        {"repeated supplementary characters",
         u"\U0001F600a\U0001F600",
         u"\U0001F600",
         {{0, 2}, {3, 2}}},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<PDFParsePage> page = pageWith(c.page, 1);
        EXPECT_EQ(hitsIn(*page, c.needle), c.hits) << c.name;
    }
}

TEST(PDFParsePageTest, FirstSearchesFromSeveralThreadsAgree) {
    const std::shared_ptr<const PDFParsePage> page = pageWith(u"\u00c9t\u00e9 et \u00e9t\u00e9", 1);
    const std::vector<Hit> expected = {{0, 3}, {7, 3}};
    // One slot per thread, sized before the threads start, so the references they hold stay valid
    // and no two threads write to the same vector.
    std::vector<std::vector<Hit>> seen(4);
    {
        // The page has not been searched before, so the four threads compete to be the first. The
        // jthreads join when this block ends, which makes reading `seen` afterwards free of races.
        std::vector<std::jthread> threads;
        for (std::vector<Hit>& hits : seen) {
            threads.emplace_back([&page, &hits] {
                for (const PDFTextBlockRef& block : page->searchWithText(u"\u00e9t\u00e9")) {
                    const PDFPageTexts& texts = *page->texts();
                    const auto at =
                        std::find_if(texts.begin(), texts.end(), [&](const PDFTextRef& text) {
                            return *text == *block->textArray().front();
                        });
                    hits.push_back(
                        {static_cast<std::size_t>(at - texts.begin()), block->textArray().size()});
                }
            });
        }
    }
    for (const std::vector<Hit>& hits : seen) {
        EXPECT_EQ(hits, expected);
    }
    // Only the plain "et" at 4 matches. The accented é before or after a t is another letter, so
    // the runs at 0 and 7 stay out.
    EXPECT_EQ(hitsIn(*page, u"ET"), (std::vector<Hit>{{4, 2}}));
}

// A page that never got texts answers a search with no hits and leaves both optionals empty, where
// an empty list of texts would give them values. A page made without info has number 0.
TEST(PDFParsePageTest, PageWithoutTextsFindsNothing) {
    const PDFParsePage page(std::make_shared<const PDFPageInfo>(4));
    EXPECT_EQ(page.number(), 4u);
    EXPECT_TRUE(page.searchWithText(u"a").empty());
    EXPECT_FALSE(page.texts().has_value());
    EXPECT_FALSE(page.textLines().has_value());
    EXPECT_EQ(PDFParsePage().number(), 0u);
}

// The lines are derived from the texts on first request and then kept. The threads compare
// addresses rather than contents, since equal contents would also come from four separate makings.
TEST(PDFParsePageTest, LinesAskedForFromSeveralThreadsAreMadeOnce) {
    auto info = std::make_shared<const PDFPageInfo>(1);
    std::vector<PDFTextRef> texts;
    // The flag at 0, 10, 20 and 30 opens a line, so 40 texts give 4 lines of 10, and the last text
    // ends the line with index 3.
    for (int i = 0; i < 40; ++i) {
        texts.push_back(
            std::make_shared<const PDFText>(info, u'x', qm::RectD(i, 0, 1, 1), i % 10 == 0));
    }
    auto page = std::make_shared<PDFParsePage>(info);
    page->setTexts(texts);
    std::vector<const std::vector<PDFTextBlockRef>*> seen(4, nullptr);
    {
        std::vector<std::jthread> threads;
        for (const std::vector<PDFTextBlockRef>*& lines : seen) {
            threads.emplace_back([&page, &lines] { lines = &*page->textLines(); });
        }
    }
    for (const auto* lines : seen) {
        EXPECT_EQ(lines, seen.front());
    }
    ASSERT_EQ(seen.front()->size(), 4u);
    EXPECT_EQ(*(*seen.front())[3]->textArray().back(), *texts.back());

    // Lines set by hand replace the made ones; new texts make lines anew.
    page->setTextLines({});
    EXPECT_TRUE(page->textLines()->empty());
    page->setTexts({texts.front()});
    EXPECT_EQ(page->textLines()->size(), 1u);
}

TEST(PDFParsePageTest, TextsAreGroupedIntoLines) {
    struct Case {
        const char* name;
        std::vector<bool> newLine;
        std::vector<std::size_t> lineSizes;
    };
    // A flag opens a line before its text, except at the very first text, where the line is
    // already open: {true, false, true} gives 2 and 1, not 0, 2 and 1. A page with an empty list
    // of texts still has one line, of size 0.
    const std::vector<Case> cases = {
        {"third flagged", {false, false, true, false}, {2, 2}},
        {"first flagged does not open an empty line", {true, false, true}, {2, 1}},
        {"all flagged", {true, true, true}, {1, 1, 1}},
        {"none", {}, {0}},
    };
    for (const Case& c : cases) {
        auto info = std::make_shared<const PDFPageInfo>(1);
        std::vector<PDFTextRef> texts;
        for (bool flag : c.newLine) {
            texts.push_back(
                std::make_shared<const PDFText>(info, u'x', qm::RectD(0, 0, 1, 1), flag));
        }
        PDFParsePage page(info);
        page.setTexts(texts);
        ASSERT_TRUE(page.textLines().has_value()) << c.name;
        std::vector<std::size_t> sizes;
        std::vector<PDFTextRef> flattened;
        for (const PDFTextBlockRef& line : *page.textLines()) {
            sizes.push_back(line->textArray().size());
            flattened.insert(flattened.end(), line->textArray().begin(), line->textArray().end());
        }
        EXPECT_EQ(sizes, c.lineSizes) << c.name;
        // The lines joined together must give the page's texts again, so no character is lost,
        // doubled or moved by the grouping.
        EXPECT_TRUE(sameTexts(flattened, texts)) << c.name;
    }
}

TEST(PDFParseDocumentTest, HitsInPageOrder) {
    PDFParseDocument document;
    EXPECT_EQ(document.searchWithText(u"a").count(), 0);
    EXPECT_EQ(document.searchWithText(u"a").curResult(), nullptr);

    // The table is filled after it was handed over, so the document has to see later changes
    // through the shared pointer.
    auto table = std::make_shared<PDFPageTable>();
    document.setPageDic(table);
    EXPECT_EQ(document.searchWithText(u"a").count(), 0);

    // Filled out of order; a page whose scan failed has no texts.
    (*table)[10] = pageWith(u"an apple", 10);
    (*table)[2] = pageWith(u"A", 2);
    (*table)[3] = std::make_shared<const PDFParsePage>(std::make_shared<const PDFPageInfo>(3));
    (*table)[9] = pageWith(u"nothing", 9);

    const PDFSearchResult result = document.searchWithText(u"a");
    EXPECT_EQ(result.searchText(), u"a");
    EXPECT_EQ(result.curResultIndex(), 0);
    // Pairs of page number and x position. In "an apple" the letters a stand at index 0 and 3, so
    // page 10 gives x 0 and 30; page 2 comes first although it was entered later.
    std::vector<std::pair<long long, double>> hits;
    PDFSearchResult walk = result;
    // The result is a cursor: `curResult` gives the present hit and `next` moves on. The count is
    // taken from `result` while its copy `walk` is the one that moves.
    for (long long i = 0; i < result.count(); ++i) {
        const PDFSearchResultItemRef item = walk.curResult();
        ASSERT_NE(item, nullptr);
        hits.emplace_back(item->number(), item->result()->rectInPDF().origin.x);
        walk.next();
    }
    const std::vector<std::pair<long long, double>> expected = {{2, 0}, {10, 0}, {10, 30}};
    EXPECT_EQ(hits, expected);

    EXPECT_EQ(document.page(10), (*table)[10]);
    EXPECT_EQ(document.page(4), nullptr);
    EXPECT_EQ(document.page(-1), nullptr);
}

// Enough pages that the search shares them out among threads: the hits still come in page
// order, once each, whether or not the pages' indexes exist yet.
TEST(PDFParseDocumentTest, ASearchSharedAmongThreadsKeepsPageOrder) {
    auto table = std::make_shared<PDFPageTable>();
    std::vector<std::pair<long long, double>> expected;
    for (std::uint64_t number = 1; number <= 300; ++number) {
        if (number % 50 == 7) {
            continue;  // no entry
        }
        if (number % 50 == 8) {
            (*table)[number] =
                std::make_shared<const PDFParsePage>(std::make_shared<const PDFPageInfo>(number));
            continue;  // no texts
        }
        std::u16string text = u"b";
        // "b" takes index 0 and each " a" adds two characters, so the k-th a stands at index 2k +
        // 2. Page 3 therefore gives x 20, 40 and 60, and a page whose number is a multiple of 4
        // gives no hit.
        for (std::uint64_t k = 0; k < number % 4; ++k) {
            text += u" a";
            expected.emplace_back(static_cast<long long>(number), double(2 * k + 2) * 10);
        }
        (*table)[number] = pageWith(text, number);
    }
    PDFParseDocument document;
    document.setPageDic(table);
    // The second round repeats the search on pages that were searched once already.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PDFSearchResult result = document.searchWithText(u"A");
        std::vector<std::pair<long long, double>> hits;
        for (long long i = 0; i < result.count(); ++i) {
            const PDFSearchResultItemRef item = result.curResult();
            ASSERT_NE(item, nullptr);
            hits.emplace_back(item->number(), item->result()->rectInPDF().origin.x);
            result.next();
        }
        EXPECT_EQ(hits, expected);
    }
}

// A page of characters, one per entry of `characters` (an entry may hold several units), the
// k-th at x = 10·k, 10 wide and 12 high; an entry starting with a space stands a word gap after
// the character before it (the space is not part of its text).
std::shared_ptr<PDFParsePage> pageOfCharacters(const std::vector<std::u16string>& characters,
                                               std::uint64_t number) {
    auto info = std::make_shared<const PDFPageInfo>(number);
    std::vector<PDFTextRef> texts;
    for (std::size_t k = 0; k < characters.size(); ++k) {
        // A lone space stays a character of its own; only a longer entry gives up its leading
        // space. The text is made non-const so that the flag can be set before it is stored as a
        // const reference.
        const bool gap = characters[k].size() > 1 && characters[k].front() == u' ';
        auto text =
            std::make_shared<PDFText>(info, std::u16string_view(characters[k]).substr(gap ? 1 : 0),
                                      qm::RectD(10.0 * static_cast<double>(k), 0, 10, 12));
        text->setHasSpaceBefore(gap);
        texts.push_back(std::move(text));
    }
    auto page = std::make_shared<PDFParsePage>(info);
    page->setTexts(texts);
    return page;
}

// A document's hits are kept as character ranges and made into blocks only when asked for; the
// blocks made then hold the same characters, rectangles and text as the page's own search.
TEST(PDFParseDocumentTest, HitsMadeWhenAskedForHoldTheirCharacters) {
    struct Expected {
        long long page;
        std::size_t first;
        std::size_t count;
        std::u16string text;
    };
    struct Case {
        const char* name;
        std::u16string needle;
        std::vector<Expected> hits;
    };
    // Page 1: "the cat", a word gap before "cat"; page 2: a ligature read as its two letters and
    // an accent;
    // page 5: "The" twice, overlapping "hehe"; page 3 has no texts.
    auto table = std::make_shared<PDFPageTable>();
    (*table)[1] = pageOfCharacters({u"t", u"h", u"e", u" c", u"a", u"t"}, 1);
    (*table)[2] = pageOfCharacters({u"o", u"fi", u"c", u"e", u"\u0301", u"s"}, 2);
    (*table)[3] = std::make_shared<const PDFParsePage>(std::make_shared<const PDFPageInfo>(3));
    (*table)[5] = pageOfCharacters({u"T", u"h", u"e", u"h", u"e", u"T", u"H", u"E"}, 5);
    PDFParseDocument document;
    document.setPageDic(table);
    // `first` and `count` are in page characters and `text` is what the block reads out, word gap
    // included: "e c" is 2 characters but 3 units. A needle may begin inside an entry that holds
    // several letters, so "ic" covers the whole "fi" and the block reads "fic". Page 5 lists its
    // two hits for "the" at 0 and 5, in order of position.
    const std::vector<Case> cases = {
        {"across a word gap", u"e c", {{1, 2, 2, u"e c"}}},
        {"in one page and another",
         u"the",
         {{1, 0, 3, u"the"}, {5, 0, 3, u"The"}, {5, 5, 3, u"THE"}}},
        {"overlapping", u"HEHE", {{5, 1, 4, u"hehe"}}},
        {"half a ligature and the next letter", u"ic", {{2, 1, 2, u"fic"}}},
        {"a letter and its accent", u"\u00e9s", {{2, 3, 3, u"e\u0301s"}}},
        {"nowhere", u"dog", {}},
    };
    for (const Case& c : cases) {
        PDFSearchResult result = document.searchWithText(c.needle);
        ASSERT_EQ(result.count(), static_cast<long long>(c.hits.size())) << c.name;
        for (const Expected& hit : c.hits) {
            const PDFSearchResultItemRef item = result.curResult();
            result.next();
            ASSERT_NE(item, nullptr) << c.name;
            EXPECT_EQ(item->number(), hit.page) << c.name;
            // An item holds its result under a more general type, so the cast also proves that a
            // text block was made.
            const auto* const block = dynamic_cast<const PDFTextBlock*>(item->result().get());
            ASSERT_NE(block, nullptr) << c.name;
            const PDFParsePageRef page = document.page(hit.page);
            std::vector<PDFTextRef> characters;
            for (std::size_t k = 0; k < hit.count; ++k) {
                characters.push_back((*page->texts())[hit.first + k]);
            }
            EXPECT_TRUE(sameTexts(block->textArray(), characters)) << c.name;
            // The characters stand side by side, each 10 wide, so the bounds follow from the
            // range: first 2 and count 2 give x 20 and width 20.
            EXPECT_EQ(block->rectInPDF(), qm::RectD(10.0 * static_cast<double>(hit.first), 0,
                                                    10.0 * static_cast<double>(hit.count), 12))
                << c.name;
            EXPECT_EQ(block->string(), hit.text) << c.name;
        }
    }
    // A hit outside the page's characters gives an empty block, as does a page without texts.
    EXPECT_TRUE((*table)[1]->hitBlock({6, 1})->textArray().empty());
    // Page 1 has 6 characters, so a range of 4 from index 5 is cut to the single one that exists.
    EXPECT_EQ((*table)[1]->hitBlock({5, 4})->textArray().size(), 1u);
    EXPECT_TRUE((*table)[3]->hitBlock({0, 1})->textArray().empty());
}

}  // namespace
