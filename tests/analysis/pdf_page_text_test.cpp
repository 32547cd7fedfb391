// The page text that search and copy read, made from small generated pages: word gaps, lines,
// characters of several units and text the page does not show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/pdf_parser.h"
#include "page_fixture.h"
#include "platform/pdf_document.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace {

using qm::test::PageFixture;

// Parses page 1 of an in-memory PDF for text. A document that does not open gives null and a
// non-fatal test failure, so callers check the pointer before they use it. The page is returned
// after the parser and the document here are gone, so what the tests read from it has to outlive
// both.
std::shared_ptr<PDFParsePage> parsePage(const std::string& pdf) {
    auto opened = qm::PdfDocument::open(qm::test::memoryProvider(pdf));
    EXPECT_TRUE(opened.document);
    if (!opened.document) {
        return nullptr;
    }
    PDFParser parser;
    parser.parsePageForPageRef(opened.document->page(1), 1, PDFParseTargetText);
    return parser.parseResult();
}

std::u16string pageTextOf(const std::string& content) {
    const auto page = parsePage(qm::test::buildPageFixture(PageFixture(content)));
    return page ? page->pageText() : u"<none>";
}

// The characters of each hit, joined, and whether every hit's rectangles are the glyphs'.
std::vector<std::u16string> hitTexts(const PDFParsePage& page, std::u16string_view needle) {
    std::vector<std::u16string> hits;
    for (const PDFTextBlockRef& block : page.searchWithText(needle)) {
        // Spaces that the page text derives from gaps have no character object in the block, so a
        // hit on "fast paths" joins to "fastpaths".
        std::u16string joined;
        for (const PDFTextRef& text : block->textArray()) {
            joined += text->string();
        }
        hits.push_back(joined);
    }
    return hits;
}

TEST(PDFPageTextTest, WordGapsReadAsSpaces) {
    struct Case {
        const char* name;
        const char* content;
        std::u16string text;
    };
    // F1 glyphs are 500 units wide at size 10 (5 units); F2 is CID-keyed, 1000 wide, kana.
    const std::vector<Case> cases = {
        {"TeX-like words placed by TJ offsets",
         "BT /F1 10 Tf 72 720 Td [(two)-333(words)-40(k)] TJ ET", u"two wordsk"},
        {"a narrow kern stays inside the word", "BT /F1 10 Tf 72 720 Td [(A)-150(B)] TJ ET", u"AB"},
        {"words placed by Td on one line", "BT /F1 10 Tf 72 720 Td (ab) Tj 13 0 Td (cd) Tj ET",
         u"ab cd"},
        {"words placed by Tm",
         "BT /F1 10 Tf 1 0 0 1 72 720 Tm (ab) Tj 1 0 0 1 90 720 Tm (cd) Tj ET", u"ab cd"},
        {"a shown space is not doubled", "BT /F1 10 Tf 72 720 Td [(ab )-500(cd)] TJ ET", u"ab cd"},
        {"a gap scaled by the text matrix", "BT /F1 10 Tf 2 0 0 2 72 720 Tm [(ab)-300(cd)] TJ ET",
         u"ab cd"},
        {"a gap under a scaling cm",
         "0.5 0 0 0.5 0 0 cm BT /F1 20 Tf 72 720 Td [(ab)-100(cd)] TJ ET", u"abcd"},
        {"no space between CJK characters", "BT /F2 10 Tf 72 720 Td [<0041>-500<0042>] TJ ET",
         u"\u3042\u3044"},
        {"a jump back along the line", "BT /F1 10 Tf 72 720 Td (ab) Tj -40 0 Td (cd) Tj ET",
         u"ab cd"},
        {"lines read apart", "BT /F1 10 Tf 72 720 Td (ab) Tj 0 -14 Td (cd) Tj ET", u"ab cd"},
        {"vertical CJK lines stay together",
         "BT /F4 10 Tf 300 700 Td <00410042> Tj 0 -30 Td <0041> Tj ET", u"\u3042\u3044\u3042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pageTextOf(c.content), c.text);
    }
}

TEST(PDFPageTextTest, SearchAcrossAWordGapCoversOnlyTheGlyphs) {
    const auto page = parsePage(qm::test::buildPageFixture(
        PageFixture("BT /F1 10 Tf 72 720 Td [(fast)-400(paths)] TJ 0 -14 Td (for) Tj ET")));
    // Stops the test here, since everything below dereferences the page.
    ASSERT_TRUE(page && page->texts());
    EXPECT_EQ(page->pageText(), u"fast paths for");
    EXPECT_EQ(hitTexts(*page, u"fast paths"), std::vector<std::u16string>{u"fastpaths"});
    // The line break reads as a space too, so a needle can run from the end of one line into the
    // next.
    EXPECT_EQ(hitTexts(*page, u"paths for"), std::vector<std::u16string>{u"pathsfor"});
    // A hit that starts or ends on the space still covers only the letters.
    EXPECT_EQ(hitTexts(*page, u"t p"), std::vector<std::u16string>{u"tp"});
    // A match made of nothing but a derived space has no glyph to highlight and is not returned as
    // a hit.
    EXPECT_TRUE(hitTexts(*page, u" ").empty());
    // The needle is compared with the page text, space included, so the letters run together do
    // not match.
    EXPECT_TRUE(hitTexts(*page, u"fastpaths").empty());

    const std::vector<PDFTextBlockRef> hits = page->searchWithText(u"fast paths");
    ASSERT_EQ(hits.size(), 1u);
    // The highlight is the nine glyph rectangles: from the f at 72 to the s ending at 72 + 20 + 4
    // + 25.
    const qm::RectD bounds = hits[0]->rectInPDF();
    // Four letters of 5 units make 20, the -400 offset makes 4, and five more letters make 25: 72
    // + 49 = 121.
    EXPECT_DOUBLE_EQ(bounds.origin.x, 72);
    EXPECT_DOUBLE_EQ(bounds.origin.x + bounds.size.width, 121);
    for (const PDFTextRef& text : hits[0]->textArray()) {
        EXPECT_GT(text->rect().size.width, 0);
    }
    // Lines as copy reads them.
    ASSERT_TRUE(page->textLines());
    // The 14-unit step down starts a second line. A line's string carries the derived space that
    // the characters of a hit lack.
    ASSERT_EQ(page->textLines()->size(), 2u);
    EXPECT_EQ((*page->textLines())[0]->string(), u"fast paths");
    EXPECT_EQ((*page->textLines())[1]->string(), u"for");
}

TEST(PDFPageTextTest, ContentStreamsThatDoNotDecodeLeaveTheOthersRead) {
    using qm::test::pdfStream;
    std::map<int, std::string> objects;
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 5 0 R 6 0 R 7 0 "
        "R] /Resources << /Font << /F1 8 0 R >> >> >>";
    // The first and last streams are complete BT to ET blocks, so neither depends on the two
    // between them. They lie 20 units apart vertically, which is why the result has a space
    // between the words.
    objects[4] = pdfStream("", "BT /F1 10 Tf 72 720 Td (first) Tj ET");
    // The two bad streams fail differently: this one names an image filter that does not suit page
    // content, the next one a usual filter over data that is not valid for it.
    objects[5] = pdfStream("/Filter /JBIG2Decode", "not content");
    objects[6] = pdfStream("/Filter /FlateDecode", "not deflate data");
    objects[7] = pdfStream("", "BT /F1 10 Tf 72 700 Td (last) Tj ET");
    objects[8] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    const auto page = parsePage(qm::test::writeRawPdf(objects, "/Root 1 0 R"));
    ASSERT_TRUE(page && page->texts());
    EXPECT_EQ(page->pageText(), u"first last");
}

}  // namespace
