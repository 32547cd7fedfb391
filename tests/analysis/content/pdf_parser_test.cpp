/*
 * Parses small PDFs built in memory and compares the characters, rectangles, line starts and
 * images that come back. Most tests describe a page as a fixture and give it to parseFixture,
 * which writes the file, parses page 1 and returns the success flag with the result page;
 * expectChars then holds that page against a table. The fan-out and absent-page tests call the
 * parser directly, because they need hand-written objects or no page at all. Parser and document
 * are gone once parseFixture returns, so the checks on its result also need the page to stand on
 * its own.
 */
#include "analysis/content/pdf_parser.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/page_fixture.h"
#include "platform/pdf_document.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace {

using qm::test::PageFixture;

// A default value, with ok false and no page, stands for a file that did not open. Tests therefore
// assert ok or page before they follow the pointer.
struct Parsed {
    bool ok = false;
    std::shared_ptr<PDFParsePage> page;
};

Parsed parseFixture(const PageFixture& fixture,
                    PDFParseTarget targets = PDFParseTargetText | PDFParseTargetImage) {
    auto opened = qm::PdfDocument::open(qm::test::memoryProvider(buildPageFixture(fixture)));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would not
    // compile in a function that returns Parsed. The test below it leaves by hand before a missing
    // document is used.
    EXPECT_TRUE(opened.document);
    if (!opened.document) {
        return {};
    }
    PDFParser parser;
    Parsed parsed;
    // The first 1 picks the page to read, the second is the number the result will report through
    // number() and pageInfo().
    parsed.ok = parser.parsePageForPageRef(opened.document->page(1), 1, targets);
    parsed.page = parser.parseResult();
    return parsed;
}

struct Char {
    std::u16string text;
    // Expected rectangle; none to skip the check.
    std::optional<qm::RectD> rect;
    // The first character of a page is expected with false: a new line is only reported relative
    // to text shown before it.
    bool afterNewLine = false;
    bool vertical = false;
};

struct TextCase {
    const char* name;
    // The braces give the page content first and then, where a case needs it, the content of the
    // form and the flag for inherited resources.
    PageFixture fixture;
    std::vector<Char> expected;
};

// The fatal assertions return from this helper only, so after a failed case the loop in the
// calling test goes on with the next one.
void expectChars(const TextCase& c) {
    SCOPED_TRACE(c.name);
    const Parsed parsed = parseFixture(c.fixture);
    ASSERT_TRUE(parsed.ok);
    ASSERT_TRUE(parsed.page->texts());
    const auto& texts = *parsed.page->texts();
    // Must be fatal: the loop indexes the expected list with positions taken from the parsed one.
    ASSERT_EQ(texts.size(), c.expected.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const PDFTextRef element = texts[i];
        const PDFText& text = *element;
        const Char& want = c.expected[i];
        EXPECT_EQ(text.string(), want.text);
        EXPECT_EQ(text.isAfterNewLine(), want.afterNewLine);
        EXPECT_EQ(text.isVertical(), want.vertical);
        EXPECT_EQ(text.pageInfo()->number(), 1u);
        if (want.rect) {
            const qm::RectD r = text.rect().standardized();
            // Positions are results of matrix arithmetic, so they are compared with a small
            // tolerance instead of exactly.
            EXPECT_NEAR(r.origin.x, want.rect->origin.x, 1e-6);
            EXPECT_NEAR(r.origin.y, want.rect->origin.y, 1e-6);
            EXPECT_NEAR(r.size.width, want.rect->size.width, 1e-6);
            EXPECT_NEAR(r.size.height, want.rect->size.height, 1e-6);
        }
    }
}

// F1 at size 10: advance 5, ascent 8, descent -2, so a glyph at (x, y) is (x, y - 2, 5, 10).
qm::RectD glyph(double x, double y, double scale = 1) {
    // Descent, advance and height grow with the scale while the origin stays: glyph(100, 500, 2)
    // is (100, 496, 10, 20).
    return {x, y - 2 * scale, 5 * scale, 10 * scale};
}

// Numbers in a TJ array are thousandths of the font size, subtracted from the position. At size
// 10, A at 72 ends at 77, -1000 adds 10 and puts B at 87, which ends at 92; -500 adds 5 for C at
// 97, D follows at 102 and ends at 107, and the two 250s take back 5, so E lands on 102 again.
TEST(PDFParserTest, ShowsTextWithPositionsAndLines) {
    // In the quote case 3 is word spacing and 1 character spacing. B at 72 advances 5 + 1 to the
    // space at 78, which advances 5 + 1 + 3 to C at 87; the later Tj still steps the same way,
    // from D at 93 to the space at 99 and E at 108. In the form case the default form shows A at
    // (50, 50), so the caller's cm moves it to (60, 50), and the text after Do is placed by the
    // caller's matrix alone.
    const std::vector<TextCase> cases = {
        {"Tj after Td",
         {"BT /F1 10 Tf 72 720 Td (AB) Tj ET"},
         {{u"A", glyph(72, 720)}, {u"B", glyph(77, 720)}}},
        {"TJ adjusts for every number and shows every string",
         {"BT /F1 10 Tf 72 720 Td [(A) -1000 (B)] TJ [-500 (C) (D) 250 250 (E)] TJ ET"},
         {{u"A", glyph(72, 720)},
          {u"B", glyph(87, 720)},
          {u"C", glyph(97, 720)},
          {u"D", glyph(102, 720)},
          {u"E", glyph(102, 720)}}},
        {"apostrophe moves to the next line",
         {"BT /F1 10 Tf 14 TL 72 720 Td (A) Tj (B) ' ET"},
         {{u"A", glyph(72, 720)}, {u"B", glyph(72, 706), true}}},
        {"quote leaves the spacing set",
         {"BT /F1 10 Tf 14 TL 72 720 Td (A) Tj 3 1 (B C) \" (D E) Tj ET"},
         {{u"A", glyph(72, 720)},
          {u"B", glyph(72, 706), true},
          {u" ", glyph(78, 706)},
          {u"C", glyph(87, 706)},
          {u"D", glyph(93, 706)},
          {u" ", glyph(99, 706)},
          {u"E", glyph(108, 706)}}},
        {"TD, T* and Tm",
         {"BT /F1 10 Tf 72 720 Td (A) Tj 0 -14 TD (B) Tj T* (C) Tj 2 0 0 2 100 500 Tm (D) Tj ET"},
         {{u"A", glyph(72, 720)},
          {u"B", glyph(72, 706), true},
          {u"C", glyph(72, 692), true},
          {u"D", glyph(100, 500, 2), true}}},
        {"a line 3 units away is the same line",
         {"BT /F1 10 Tf 72 720 Td (A) Tj ET BT 80 723 Td (B) Tj ET BT 90 727 Td (C) Tj ET"},
         {{u"A", glyph(72, 720)}, {u"B", glyph(80, 723)}, {u"C", glyph(90, 727), true}}},
        {"fractional font size is kept",
         {"BT /F1 0.5 Tf 20 0 0 20 72 720 Tm (AB) Tj ET"},
         {{u"A", glyph(72, 720, 1)}, {u"B", glyph(77, 720, 1)}}},
        {"cm before the text",
         {"1 0 0 1 100 50 cm BT /F1 10 Tf 10 10 Td (A) Tj ET"},
         {{u"A", glyph(110, 60)}}},
        {"cm inside q and Q",
         {"q 2 0 0 2 0 0 cm BT /F1 10 Tf 10 10 Td (A) Tj ET Q BT /F1 10 Tf 10 10 Td (B) Tj ET"},
         {{u"A", glyph(20, 20, 2)}, {u"B", glyph(10, 10), true}}},
        {"text inside a form XObject",
         {"1 0 0 1 10 0 cm /Fm1 Do BT /F1 10 Tf 0 0 Td (B) Tj ET"},
         {{u"A", glyph(60, 50)}, {u"B", glyph(10, 0), true}}},
        {"form painted through another form", {"/Fm2 Do"}, {{u"A", glyph(50, 50)}}},
        {"form naming itself is entered once",
         {"/Fm1 Do", "BT /F1 10 Tf 0 0 Td (A) Tj ET /Fm1 Do /Fm2 Do"},
         {{u"A", glyph(50, 50)}}},
        {"form keeps the caller's font",
         {"BT /F2 10 Tf ET /Fm1 Do BT 0 0 Td <0041> Tj ET"},
         {{u"A", glyph(50, 50)}, {u"\u3042", qm::RectD(0, -2, 10, 10), true}}},
        {"resources inherited from the page tree",
         {"BT /F1 10 Tf 72 720 Td (A) Tj ET", PageFixture::kDefaultFormContent, true},
         {{u"A", glyph(72, 720)}}},
        {"Identity-H codes through ToUnicode",
         {"BT /F2 10 Tf 72 720 Td <00410042> Tj ET"},
         {{u"\u3042", qm::RectD(72, 718, 10, 10)}, {u"\u3044", qm::RectD(82, 718, 10, 10)}}},
        {"Shift-JIS two-byte and one-byte codes",
         {"BT /F3 10 Tf 72 720 Td <82A041> Tj ET"},
         {{u"\u3042", std::nullopt}, {u"A", std::nullopt}}},
        {"vertical text starts lines across the columns",
         {"BT /F4 10 Tf 100 700 Td <00410042> Tj ET BT 102 650 Td <0041> Tj ET BT 80 700 Td "
          "<0042> Tj ET BT /F1 10 Tf 80 600 Td (A) Tj ET"},
         {{u"\u3042", std::nullopt, false, true},
          {u"\u3044", std::nullopt, false, true},
          {u"\u3042", std::nullopt, false, true},
          {u"\u3044", std::nullopt, true, true},
          {u"A", glyph(80, 600), true, false}}},
        {"unknown font shows dots without width",
         {"BT /F9 10 Tf 72 720 Td (AB) Tj ET"},
         {{u".", qm::RectD(72, 720, 0, 0)}, {u".", qm::RectD(72, 720, 0, 0)}}},
    };
    for (const TextCase& c : cases) {
        expectChars(c);
    }
}

// Only matrices given since the last Do, and still in force after Q, make up an image's cmInfo;
// without such a matrix there is none. It is therefore not the full transformation of the page.
TEST(PDFParserTest, PlacesImagesWithSequenceAndCmInfo) {
    PageFixture fixture;
    fixture.content =
        "q 100 0 0 50 10 10 cm /Im1 Do Q /Im1 Do 1 0 0 1 5 5 cm 2 0 0 2 0 0 cm /Fm1 Do /Im1 Do "
        "3 0 0 3 0 0 cm 1 0 0 1 7 0 cm /Im1 Do";
    const Parsed parsed = parseFixture(fixture);
    ASSERT_TRUE(parsed.ok);
    ASSERT_TRUE(parsed.page->images());
    const auto& images = *parsed.page->images();
    ASSERT_EQ(images.size(), 4u);
    // Sequence numbers start at 1 and run on over the page, in the order the images are painted.
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i]->seq(), static_cast<long long>(i) + 1);
        EXPECT_EQ(images[i]->pageInfo()->number(), 1u);
        ASSERT_TRUE(images[i]->imageInfo());
        EXPECT_EQ(images[i]->imageInfo()->width(), 2);
    }
    ASSERT_TRUE(images[0]->cmInfo());
    EXPECT_EQ(images[0]->cmInfo()->matrix(), (qm::AffineTransform{100, 0, 0, 50, 10, 10}));
    EXPECT_FALSE(images[1]->cmInfo());
    // A form's Do clears the collected matrices like an image's.
    EXPECT_FALSE(images[2]->cmInfo());
    // The later matrix applies first.
    ASSERT_TRUE(images[3]->cmInfo());
    // The scale by 3 also stretches the translation by 7, which gives 21. The earlier shift by 5
    // and scale by 2 are absent, since the form's Do had already cleared them.
    EXPECT_EQ(images[3]->cmInfo()->matrix(), (qm::AffineTransform{3, 0, 0, 3, 21, 0}));
}

// Leaving out a target does not make the parse fail; it only changes what the result holds.
TEST(PDFParserTest, TargetsSelectFontsAndImages) {
    PageFixture fixture;
    fixture.content = "BT /F1 10 Tf 72 720 Td (A) Tj ET /Im1 Do";
    const Parsed textOnly = parseFixture(fixture, PDFParseTargetText);
    ASSERT_TRUE(textOnly.ok);
    EXPECT_EQ((*textOnly.page->texts())[0]->string(), u"A");
    EXPECT_TRUE(textOnly.page->images()->empty());

    const Parsed imagesOnly = parseFixture(fixture, PDFParseTargetImage);
    ASSERT_TRUE(imagesOnly.ok);
    // Without the text target the character is still reported, but as the dot that an unknown font
    // gives.
    EXPECT_EQ((*imagesOnly.page->texts())[0]->string(), u".");
    EXPECT_EQ(imagesOnly.page->images()->size(), 1u);
}

// Damage costs the operands it touches, not the page. An unclosed array or string swallows what
// follows it, so only X remains, while a stray bracket, a lone minus sign or a bad hex digit
// leaves the text readable.
TEST(PDFParserTest, MalformedContentKeepsTheTextAroundIt) {
    struct Case {
        PageFixture fixture;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {{"BT /F1 10 Tf 72 720 Td (X) Tj [(A) Tj ET"}, u"X"},
        {{"BT /F1 10 Tf 72 720 Td (A) Tj ] ET"}, u"A"},
        {{"BT /F1 10 Tf 72 720 Td << /A 1 ] Tj ET >> (B) Tj"}, u"B"},
        {{"BT /F1 10 Tf 72 720 Td (X) Tj (A Tj ET"}, u"X"},
        {{"BT /F1 10 Tf 72 720 Td <41zz> Tj ET"}, u"A"},
        {{"BT /F1 10 Tf 72 720 Td [(A) Tj (B)] TJ ET"}, u"AB"},
        {{"BT /F1 10 Tf 72 720 Td [(A) - (B)] TJ ET"}, u"AB"},
        {{"BT /F1 10 Tf - 720 Td (A) Tj ET"}, u"A"},
        {{"not deflate data", PageFixture::kDefaultFormContent, false, "/Filter /FlateDecode"},
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture.content);
        const Parsed parsed = parseFixture(c.fixture);
        // Holds for the undecodable stream too: it counts as a page without text, not as a failed
        // parse.
        EXPECT_TRUE(parsed.ok);
        ASSERT_TRUE(parsed.page);
        EXPECT_EQ(parsed.page->number(), 1u);
        ASSERT_TRUE(parsed.page->texts());
        EXPECT_EQ(parsed.page->pageText(), c.text);
        EXPECT_TRUE(parsed.page->images());
    }
}

// Ownership rule for callers: a text or line taken from the result stays usable, with its page
// info and its own texts, after the page has been released.
TEST(PDFParserTest, TextsOutliveTheirParserAndPage) {
    PageFixture fixture;
    fixture.content = "BT /F1 10 Tf 72 720 Td (AB) Tj 0 -20 Td (C) Tj ET";
    PDFTextRef second;
    // Declared outside the block below, whose closing brace drops the page.
    PDFTextBlockRef lastLine;
    {
        const Parsed parsed = parseFixture(fixture);
        ASSERT_TRUE(parsed.ok);
        ASSERT_EQ(parsed.page->texts()->size(), 3u);
        ASSERT_EQ(parsed.page->textLines()->size(), 2u);
        second = (*parsed.page->texts())[1];
        lastLine = parsed.page->textLines()->back();
    }
    ASSERT_TRUE(second);
    EXPECT_EQ(second->string(), u"B");
    EXPECT_EQ(second->pageInfo()->number(), 1u);
    ASSERT_EQ(lastLine->textArray().size(), 1u);
    EXPECT_EQ(lastLine->textArray()[0]->string(), u"C");
    EXPECT_TRUE(lastLine->textArray()[0]->isAfterNewLine());
}

TEST(PDFParserTest, InlineImagesAndUnknownOperatorsAreSkipped) {
    PageFixture fixture;
    // The image data contains a closing parenthesis that would upset a parser reading it as
    // tokens. The hex escape ends there as well; a hex digit in that place would become part of
    // the escape.
    fixture.content =
        "BI /W 2 /H 1 /CS /G /BPC 8 ID \x01) EI 0 0 m 10 10 l S /GS1 gs "
        "BT /F1 10 Tf 72 720 Td (A) Tj ET";
    const Parsed parsed = parseFixture(fixture);
    ASSERT_TRUE(parsed.ok);
    ASSERT_EQ(parsed.page->texts()->size(), 1u);
    EXPECT_EQ((*parsed.page->texts())[0]->string(), u"A");
}

// The bound has to limit the total number of forms entered, because no form here contains itself
// and a check for cycles alone would not stop the growth.
TEST(PDFParserTest, FormFanOutIsBounded) {
    // Forms X1 … X12 each paint the next one four times: 4^11 paintings of X12 without a bound.
    std::map<int, std::string> objects;
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources 5 0 R "
        ">>";
    objects[4] = qm::test::pdfStream("", "/X1 Do");
    std::string xobjects;
    for (int i = 1; i <= 12; ++i) {
        xobjects += "/X" + std::to_string(i) + " " + std::to_string(10 + i) + " 0 R ";
        const std::string next = "/X" + std::to_string(i + 1) + " Do ";
        // Form i is object 10 + i, so X1 to X12 take objects 11 to 22 and stay clear of the page
        // objects 1 to 5. Only the last form shows text, which makes the text count equal to the
        // number of times X12 was painted.
        objects[10 + i] =
            qm::test::pdfStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 5 0 R",
                                i < 12 ? next + next + next + next : "BT 0 0 Td (A) Tj ET");
    }
    objects[5] = "<< /XObject << " + xobjects + ">> >>";
    auto opened = qm::PdfDocument::open(
        qm::test::memoryProvider(qm::test::writeRawPdf(objects, "/Root 1 0 R")));
    ASSERT_TRUE(opened.document);
    PDFParser parser;
    ASSERT_TRUE(parser.parsePageForPageRef(opened.document->page(1), 1, PDFParseTargetText));
    const std::size_t shown = parser.parseResult()->texts()->size();
    // Some text must come through: the limit cuts the work short but does not discard the page.
    EXPECT_GT(shown, 0u);
    EXPECT_LE(shown, PDFParser::kMaxFormEntries);
}

TEST(PDFParserTest, AbsentPageGivesAnEmptyResult) {
    PDFParser parser;
    EXPECT_FALSE(parser.parsePageForPageRef(QPDFObjectHandle::newNull(), 4, PDFParseTargetText));
    ASSERT_TRUE(parser.parseResult());
    EXPECT_EQ(parser.parseResult()->number(), 4u);
    // A null list tells an absent page from one that was read and has no text, where the list
    // exists and is empty.
    EXPECT_FALSE(parser.parseResult()->texts());
}

}  // namespace
