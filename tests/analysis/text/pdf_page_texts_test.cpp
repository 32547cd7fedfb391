/*
 * Checks how a page's characters become one searchable string and how units of that string lead
 * back to characters. Small tables of characters go through a PDFTextCollection, whose release
 * yields the PDFPageTexts under test; the first test reads it directly, while the later ones hand
 * it to a PDFParsePage and look at its search hits and lines. A unit is one UTF-16 code unit, so a
 * character may own several or none.
 */
#include "analysis/text/pdf_page_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/pipeline/pdf_parse_page.h"
#include "analysis/text/pdf_text_collection.h"

namespace {

// The flags say what precedes the character, not what follows it, so a gap between a and b is set
// on b.
struct Char {
    std::u16string text;
    bool spaceBefore = false;
    bool newLine = false;
};

PDFPageTexts textsOf(const std::vector<Char>& chars, std::uint64_t pageNumber = 1) {
    PDFTextCollection collection;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // The setters take an index, so the character has to exist before its flags are set.
        collection.append(chars[i].text, qm::RectD(static_cast<double>(i), 0, 1, 1), false);
        collection.setHasSpaceBefore(i, chars[i].spaceBefore);
        collection.setIsAfterNewLine(i, chars[i].newLine);
    }
    return collection.release(std::make_shared<const PDFPageInfo>(pageNumber));
}

// For each unit of the page text, the character it belongs to (-1 for a space between two).
std::vector<int> unitMap(const PDFPageTexts& texts) {
    std::vector<int> map;
    for (std::size_t u = 0; u < texts.pageText().size(); ++u) {
        const std::size_t i = texts.textAtUnit(u);
        map.push_back(i == PDFPageTexts::npos ? -1 : static_cast<int>(i));
    }
    return map;
}

TEST(PDFPageTextsTest, PageTextMapsEachUnitToItsCharacter) {
    struct Case {
        const char* name;
        std::vector<Char> chars;
        std::u16string pageText;
        std::vector<int> map;
    };
    // The flags do not always add a space: a word gap on the first character adds none, nor does a
    // line break after a space glyph or between CJK characters. With a, an empty text and a
    // flagged b, the map is 0, -1, 2: the empty character keeps index 1 but owns no unit.
    const std::vector<Case> cases = {
        {"no characters", {}, u"", {}},
        {"one unit each", {{u"a"}, {u"b"}}, u"ab", {0, 1}},
        {"ligature and astral letter",
         {{u"ffi"}, {u"\U0001D400"}, {u"x"}},
         u"ffi\U0001D400x",
         {0, 0, 0, 1, 1, 2}},
        {"word gap", {{u"a"}, {u"b", true}}, u"a b", {0, -1, 1}},
        {"word gap on the first character reads nothing", {{u"a", true}}, u"a", {0}},
        {"line break between letters", {{u"a"}, {u"b", false, true}}, u"a b", {0, -1, 1}},
        {"line break after a space glyph", {{u" "}, {u"b", false, true}}, u" b", {0, 1}},
        {"line break between CJK characters",
         {{u"\u3042"}, {u"\u3044", false, true}},
         u"\u3042\u3044",
         {0, 1}},
        {"line break between astral CJK characters",
         {{u"\U00020000"}, {u"\U00020001", false, true}},
         u"\U00020000\U00020001",
         {0, 0, 1, 1}},
        {"gap before a multi-unit character",
         {{u"\U0001D400"}, {u"fl", true}},
         u"\U0001D400 fl",
         {0, 0, -1, 1, 1}},
        {"character without text", {{u"a"}, {u""}, {u"b", true}}, u"a b", {0, -1, 2}},
        {"a longer line",
         {{u"o"},
          {u"n"},
          {u"e", false},
          {u"t", true},
          {u"w"},
          {u"o"},
          {u"t", true},
          {u"h"},
          {u"r"},
          {u"e"},
          {u"e"},
          {u"f", true},
          {u"o"},
          {u"u"},
          {u"r"}},
         u"one two three four",
         {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, 9, 10, -1, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PDFPageTexts texts = textsOf(c.chars);
        EXPECT_EQ(texts.pageText(), c.pageText);
        EXPECT_EQ(unitMap(texts), c.map);
        // Wherever a lookup starts, before or after the unit, it finds the same character.
        for (std::size_t near = 0; near <= texts.size(); ++near) {
            for (std::size_t u = 0; u < c.map.size(); ++u) {
                const std::size_t i = texts.textAtUnit(u, near);
                EXPECT_EQ(i == PDFPageTexts::npos ? -1 : static_cast<int>(i), c.map[u])
                    << "unit " << u << " from " << near;
            }
        }
        // One unit past the end gives npos too, so npos alone does not tell a gap from the end.
        EXPECT_EQ(texts.textAtUnit(texts.pageText().size()), PDFPageTexts::npos);
        ASSERT_EQ(texts.size(), c.chars.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts.string(i), c.chars[i].text);
            EXPECT_EQ(texts[i]->string(), c.chars[i].text);
        }
    }
}

TEST(PDFPageTextsTest, SearchHitsCoverTheGlyphsOfTheirUnits) {
    // "ffi" is one glyph, the astral letter two units, and a word gap stands before "fl".
    auto page = std::make_shared<PDFParsePage>(std::make_shared<const PDFPageInfo>(3));
    page->setTexts(textsOf({{u"o"},
                            {u"ffi"},
                            {u"c"},
                            {u"e"},
                            {u"\U0001D400"},
                            {u"fl", true},
                            {u"y"},
                            {u"z", false, true}},
                           3));
    // The hits below follow from the units of this string: ffi takes units 1 to 3, the astral
    // letter 6 and 7, the space before fl 8, y 11, the line break's space 12 and z 13.
    ASSERT_EQ(page->pageText(), u"office\U0001D400 fly z");
    struct Case {
        std::u16string needle;
        std::vector<std::u16string> hits;
    };
    // Hits list glyph texts, so spaces made from flags drop out: "y z" covers units 11 to 13 and
    // gives "yz", and a single space covers no glyph and gives no hit. "fi" matches units 2 and 3,
    // both owned by the glyph at index 1. OFFICE shows that case is ignored.
    const std::vector<Case> cases = {
        {u"OFFICE", {u"office"}},
        {u"ffi", {u"ffi"}},
        // Part of a glyph's text still selects the whole glyph.
        {u"fi", {u"ffi"}},
        {u"\U0001D400", {u"\U0001D400"}},
        {u"\U0001D400 fl", {u"\U0001D400fl"}},
        {u" fly", {u"fly"}},
        {u"y z", {u"yz"}},
        {u" ", {}},
        {u"q", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> hits;
        for (const PDFTextBlockRef& block : page->searchWithText(c.needle)) {
            std::u16string joined;
            for (const PDFTextRef& text : block->textArray()) {
                joined += text->string();
                EXPECT_EQ(text->pageInfo()->number(), 3u);
            }
            hits.push_back(joined);
        }
        // c refers into cases, so the pointer difference is the index of the case; a UTF-16 needle
        // cannot be streamed into the message itself.
        EXPECT_EQ(hits, c.hits) << "needle " << &c - cases.data();
    }
}

TEST(PDFPageTextsTest, EmptyPageHasTextsButNoCharacters) {
    PDFParsePage page(std::make_shared<const PDFPageInfo>(1));
    page.setTexts(textsOf({}));
    ASSERT_TRUE(page.texts().has_value());
    EXPECT_TRUE(page.texts()->empty());
    EXPECT_EQ(page.texts()->begin(), page.texts()->end());
    EXPECT_EQ(page.pageText(), u"");
    EXPECT_TRUE(page.searchWithText(u"a").empty());
    ASSERT_TRUE(page.textLines().has_value());
    // An empty page still has one line, which holds no characters, so front() is valid here.
    ASSERT_EQ(page.textLines()->size(), 1u);
    EXPECT_TRUE(page.textLines()->front()->textArray().empty());
}

}  // namespace
