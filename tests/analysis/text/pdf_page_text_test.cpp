// The page text that search and copy read, made from small generated pages: word gaps, lines,
// characters of several units and text the page does not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "analysis/content/pdf_parser.h"
#include "analysis/image_test_data.h"
#include "analysis/page_fixture.h"
#include "platform/pdf_document.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"
#include "support/tiny_truetype.h"

namespace {

using qm::test::PageFixture;

// Parses the first page for its text alone. A function that returns a value cannot use ASSERT, so
// a document that does not open is recorded by EXPECT and answered with null, and callers check
// the page before they use it. The returned page is used after the document and the parser are
// gone.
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

// A page showing `content` with the font resources `fonts` ("/F1 10 0 R ..."); `objects` adds the
// fonts and what they refer to (numbers from 10 on).
std::string pageWithFonts(const std::string& fonts, std::map<int, std::string> objects,
                          const std::string& content, const std::string& boxes = {},
                          const std::string& mediaBox = "/MediaBox [0 0 612 792]") {
    // Objects 1 to 4 are written over whatever the caller put there, which is why fonts start at
    // 10. `mediaBox` is the whole entry with its key, so an empty string makes a page without one.
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects[3] = "<< /Type /Page /Parent 2 0 R " + mediaBox + " " + boxes +
                 " /Contents 4 0 R /Resources << /Font << " + fonts + " >> >> >>";
    objects[4] = qm::test::pdfStream("", content);
    return qm::test::writeRawPdf(objects, "/Root 1 0 R");
}

// The header declares one-byte codes. Fonts with two-byte codes mostly bring a stream of their own
// below, and where a composite font uses this one, the expected texts need the string to be split
// by the font's encoding rather than by this header.
std::string toUnicodeStream(const std::string& entries) {
    return qm::test::pdfStream("",
                               "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                               "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                                   entries + "\nendcmap end end");
}

std::u16string pageTextOf(const std::string& content) {
    const auto page = parsePage(qm::test::buildPageFixture(PageFixture(content)));
    // The marker text makes a page that did not parse appear as a failed comparison instead of a
    // null dereference.
    return page ? page->pageText() : u"<none>";
}

// A page's content, the text it reads and the number of lines it reads as.
struct LinesCase {
    const char* name;
    std::string content;
    std::u16string text;
    std::size_t lines;
};

// Each case's content on the page that `pdfOf` makes of it.
void expectTextAndLines(const std::vector<LinesCase>& cases,
                        const std::function<std::string(const std::string&)>& pdfOf) {
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = parsePage(pdfOf(c.content));
        ASSERT_TRUE(page && page->texts() && page->textLines());
        EXPECT_EQ(page->pageText(), c.text);
        EXPECT_EQ(page->textLines()->size(), c.lines);
    }
}

std::string fixturePage(const std::string& content) {
    return qm::test::buildPageFixture(PageFixture(content));
}

// The characters of each hit, joined, and whether every hit's rectangles are the glyphs'.
std::vector<std::u16string> hitTexts(const PDFParsePage& page, std::u16string_view needle) {
    std::vector<std::u16string> hits;
    for (const PDFTextBlockRef& block : page.searchWithText(needle)) {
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
    ASSERT_TRUE(page && page->texts());
    EXPECT_EQ(page->pageText(), u"fast paths for");
    EXPECT_EQ(hitTexts(*page, u"fast paths"), std::vector<std::u16string>{u"fastpaths"});
    // A line break reads as a space too, so a phrase is found across the end of a line.
    EXPECT_EQ(hitTexts(*page, u"paths for"), std::vector<std::u16string>{u"pathsfor"});
    // A hit that starts or ends on the space still covers only the letters.
    EXPECT_EQ(hitTexts(*page, u"t p"), std::vector<std::u16string>{u"tp"});
    // A needle made of nothing but the gap would cover no glyph, so it gives no hit rather than an
    // empty one. Without its space the phrase is not found either, since the page text has the gap
    // in it.
    EXPECT_TRUE(hitTexts(*page, u" ").empty());
    EXPECT_TRUE(hitTexts(*page, u"fastpaths").empty());

    const std::vector<PDFTextBlockRef> hits = page->searchWithText(u"fast paths");
    ASSERT_EQ(hits.size(), 1u);
    // The highlight is the nine glyph rectangles: from the f at 72 to the s ending at 72 + 20 + 4
    // + 25.
    const qm::RectD bounds = hits[0]->rectInPDF();
    EXPECT_DOUBLE_EQ(bounds.origin.x, 72);
    EXPECT_DOUBLE_EQ(bounds.origin.x + bounds.size.width, 121);
    for (const PDFTextRef& text : hits[0]->textArray()) {
        EXPECT_GT(text->rect().size.width, 0);
    }
    // Lines as copy reads them.
    ASSERT_TRUE(page->textLines());
    ASSERT_EQ(page->textLines()->size(), 2u);
    EXPECT_EQ((*page->textLines())[0]->string(), u"fast paths");
    EXPECT_EQ((*page->textLines())[1]->string(), u"for");
}

// One glyph may stand for several UTF-16 units, through ToUnicode or through its glyph name. The
// page text then holds more units than the page has elements, and a hit has to be mapped back from
// units to glyphs.
TEST(PDFPageTextTest, CharactersKeepEveryUnitOfTheirText) {
    std::map<int, std::string> objects;
    // A simple font whose ToUnicode gives a ligature glyph its letters.
    objects[10] =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
        "/ToUnicode 11 0 R >>";
    // Destinations are UTF-16 in hexadecimal: <00660069> is two letters, <D835DC00> one character
    // written as a surrogate pair.
    objects[11] = toUnicodeStream(
        "3 beginbfchar\n<01> <00660069>\n<02> <006600660069>\n<03> <D835DC00>\nendbfchar");
    // A CID-keyed font whose ToUnicode maps a code beyond the basic plane and a ligature.
    objects[12] =
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-H "
        "/DescendantFonts [13 0 R] /ToUnicode 14 0 R >>";
    objects[13] =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestCID /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>";
    // In the range, code 0x11 adds 1 to the low surrogate, DC00 to DC01, which gives U+1D401 and
    // leaves the high half as it is.
    objects[14] = qm::test::pdfStream(
        "",
        "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        "3 beginbfchar\n<0001> <D840DC0B>\n<0002> <0041>\n<0003> <004F0045>\nendbfchar\n"
        "1 beginbfrange\n<0010> <0011> <D835DC00>\nendbfrange\nendcmap");
    // A simple font with glyph names for ligatures.
    objects[15] =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [1 /fi "
        "/f_f_l /uni0041_uni0042] >> >>";
    // The \001 to \003 in the first string are C++ octal escapes, so the content holds the raw
    // bytes. An octal escape ends after three digits, which keeps the "e" after \002 a letter.
    const auto page =
        parsePage(pageWithFonts("/F1 10 0 R /F2 12 0 R /F3 15 0 R", objects,
                                "BT /F1 10 Tf 72 720 Td (\001nd a \002e \003) Tj ET "
                                "BT /F2 10 Tf 72 700 Td <0002000100020003001000110002> Tj ET "
                                "BT /F3 10 Tf 72 680 Td <010203> Tj ET"));
    ASSERT_TRUE(page && page->texts());
    EXPECT_EQ(page->pageText(),
              u"find a ffie \U0001D400 A\U0002000BAOE\U0001D400\U0001D401A fiffl"
              u"AB");
    const auto& texts = *page->texts();
    // One element per glyph, whatever the length of its text.
    ASSERT_EQ(texts.size(), 10u + 7u + 3u);
    EXPECT_EQ(texts[0]->string(), u"fi");
    EXPECT_EQ(texts[6]->string(), u"ffi");
    EXPECT_EQ(texts[9]->string(), u"\U0001D400");

    // Hits map onto exactly the glyphs whose text they cover.
    const auto hits = [&](std::u16string_view needle) {
        std::vector<std::pair<std::size_t, std::size_t>> found;
        for (const PDFTextBlockRef& block : page->searchWithText(needle)) {
            const auto first = std::find_if(texts.begin(), texts.end(), [&](const PDFTextRef& t) {
                return *t == *block->textArray().front();
            });
            found.emplace_back(static_cast<std::size_t>(first - texts.begin()),
                               block->textArray().size());
        }
        return found;
    };
    using Hits = std::vector<std::pair<std::size_t, std::size_t>>;
    // "find" is four letters on three glyphs, because glyph 0 reads "fi". The second font starts
    // at index 10, so U+2000B is glyph 11 and "OE" glyph 13; the third starts at 17, so "ffl" is
    // 18 and "AB" 19.
    EXPECT_EQ(hits(u"find"), (Hits{{0, 3}}));
    EXPECT_EQ(hits(u"ffie"), (Hits{{6, 2}}));
    EXPECT_EQ(hits(u"\U0002000B"), (Hits{{11, 1}}));
    EXPECT_EQ(hits(u"oe\U0001D400"), (Hits{{13, 2}}));
    EXPECT_EQ(hits(u"\U0001D401a"), (Hits{{15, 2}}));
    EXPECT_EQ(hits(u"ab"), (Hits{{19, 1}}));
    // A hit inside one glyph's text still covers that glyph.
    EXPECT_EQ(hits(u"l"), (Hits{{18, 1}}));
}

std::string binaryStream(const std::string& dictionary, const std::string& bytes) {
    return qm::test::pdfStream(dictionary, bytes);
}

// Flag 4 marks a symbolic font and 32 a nonsymbolic one, which decides below what a code without a
// known name reads as. `fontFile` is the whole entry with its key. Ascent 800 and descent -200 put
// a glyph at size 10 from 2 below its baseline to 8 above it, the numbers that the rectangle tests
// rely on.
std::string descriptor(int flags, const std::string& fontFile = {}) {
    return "<< /Type /FontDescriptor /FontName /Test /Flags " + std::to_string(flags) +
           " /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 "
           "/StemV 80 " +
           fontFile + " >>";
}

struct FontCase {
    const char* name;
    std::map<int, std::string> objects;  // the font is object 10
    std::string content;                 // shown with /F1 at size 10
    std::u16string text;
};

// An ASSERT in here leaves this function and skips the remaining cases, so the first case that
// does not parse is the last one reported.
void expectPageTexts(const std::vector<FontCase>& cases) {
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = parsePage(
            pageWithFonts("/F1 10 0 R", c.objects, "BT /F1 10 Tf 72 720 Td " + c.content + " ET"));
        ASSERT_TRUE(page && page->texts());
        EXPECT_EQ(page->pageText(), c.text);
    }
}

// The text of a simple font comes from several sources in turn: ToUnicode, the names in
// Differences, a named encoding, and the encoding, glyph names and Unicode map of the embedded
// program. The cases take these away one after another and check which source answers.
TEST(PDFPageTextTest, SimpleFontsDecodeThroughTheirOwnEncoding) {
    // A Type 1 program whose built-in encoding is the symbol encoding.
    std::ifstream in("/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1", std::ios::binary);
    ASSERT_TRUE(in.good()) << "fonts-urw-base35 is needed";
    const std::string type1((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // A symbolic TrueType program: a (3,0) map, glyph names, and a Unicode map for the glyph whose
    // name says nothing.
    qm::test::TinyTrueType symbolic;
    // The (3,0) map holds codes at 0xF000 plus the byte. "A" leads to glyph 1, named alpha; "B" to
    // glyph 2, whose name g3 tells nothing, so its Unicode map gives U+2211; "C" to glyph 3, f_f,
    // read as two letters; "D" leads nowhere and reads as a dot.
    symbolic.symbol = {{0xF041, 1}, {0xF042, 2}, {0xF043, 3}};
    symbolic.names = {"alpha", "g3", "f_f"};
    symbolic.unicode = {{0x2211, 2}};
    const std::string trueType = qm::test::writeTinyTrueType(symbolic);

    // A program whose glyph names are the dingbats font's: its own Unicode map tells the text.
    qm::test::TinyTrueType dingbatNames;
    // The names a72 and a105 also exist in the dingbats font, so taking them at face value would
    // give ornaments. The program's own Unicode map has to win and give "Hi".
    dingbatNames.symbol = {{0xF048, 1}, {0xF049, 2}};
    dingbatNames.names = {"a72", "a105"};
    dingbatNames.unicode = {{'H', 1}, {'i', 2}};
    const std::string dingbatNamed = qm::test::writeTinyTrueType(dingbatNames);

    // Doubled backslashes leave the octal escape to the PDF string, while a single one puts the
    // raw byte into the content. In the Differences case just code 98 is replaced, so "abg" keeps
    // its first and last Greek letters. A program cut off after 40 compressed bytes counts as no
    // program, and the codes then read as plain "ABCD". Control characters read as dots, except
    // for TAB, LF, FF and CR mapped by ToUnicode, which read as spaces; a space at the end of the
    // text stays.
    const std::vector<FontCase> cases = {
        {"Type 1 built-in encoding",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+SymbolPS /FontDescriptor 11 0 R "
           ">>"},
          {11, descriptor(4, "/FontFile 12 0 R")},
          {12, binaryStream("/Length1 0 /Length2 0 /Length3 0", type1)}},
         "(abg\\336) Tj",
         u"\u03B1\u03B2\u03B3\u21D2"},
        {"symbolic font with Differences and no base encoding",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+SymbolPS /FontDescriptor 11 0 R "
           "/Encoding << /Differences [98 /A] >> >>"},
          {11, descriptor(4, "/FontFile 12 0 R")},
          {12, binaryStream("/Length1 0 /Length2 0 /Length3 0", type1)}},
         "(abg) Tj",
         u"\u03B1A\u03B3"},
        {"Symbol without an encoding gives Greek",
         {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"}},
         "(abgL\\245) Tj",
         u"\u03B1\u03B2\u03B3\u039B\u221E"},
        {"ZapfDingbats without an encoding",
         {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"}},
         "(43l) Tj",
         u"\u2714\u2713\u25CF"},
        {"symbolic TrueType through its (3,0) map",
         {{10,
           "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sym /FirstChar 65 /LastChar 67 "
           "/Widths [500 500 500] /FontDescriptor 11 0 R >>"},
          {11, descriptor(4, "/FontFile2 12 0 R")},
          {12, binaryStream("", trueType)}},
         "(ABCD) Tj",
         u"\u03B1\u2211ff."},
        {"dingbat-like glyph names of another font read through its Unicode map",
         {{10,
           "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sym /FirstChar 72 /LastChar 73 "
           "/Widths [500 500] /FontDescriptor 11 0 R >>"},
          {11, descriptor(4, "/FontFile2 12 0 R")},
          {12, binaryStream("", dingbatNamed)}},
         "(HI) Tj",
         u"Hi"},
        {"a compressed program",
         {{10,
           "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sym /FirstChar 65 /LastChar 67 "
           "/Widths [500 500 500] /FontDescriptor 11 0 R >>"},
          {11, descriptor(4, "/FontFile2 12 0 R")},
          {12, binaryStream("/Filter [/FlateDecode]", qm::test::flate(trueType))}},
         "(ABCD) Tj",
         u"\u03B1\u2211ff."},
        {"a program whose data does not decode is read as none",
         {{10,
           "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sym /FirstChar 65 /LastChar 67 "
           "/Widths [500 500 500] /FontDescriptor 11 0 R >>"},
          {11, descriptor(4, "/FontFile2 12 0 R")},
          {12, binaryStream("/Filter /FlateDecode", qm::test::flate(trueType).substr(0, 40))}},
         "(ABCD) Tj",
         u"ABCD"},
        {"StandardEncoding's upper half",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /StandardEncoding >>"}},
         "(\\341\\256\\320) Tj",
         // The fi ligature reads as its letters.
         u"\u00C6fi\u2014"},
        {"control characters read as dots",
         {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
         "(\\001A\\037\\177) Tj",
         u".A.."},
        {"a glyph mapped to TAB reads as a space",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
           "/ToUnicode 11 0 R >>"},
          {11, toUnicodeStream("1 beginbfchar\n<01> <0009>\nendbfchar")}},
         "(To\001be,\001or\001not) Tj",
         u"To be, or not"},
        {"LF, CR and FF read as spaces, other control characters as '.'",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
           "/ToUnicode 11 0 R >>"},
          {11, toUnicodeStream("5 beginbfchar\n<41> <000A>\n<42> <000D>\n<43> <000C>\n"
                               "<44> <0001>\n<45> <001B>\nendbfchar")}},
         "(xAxBxCxDxEx) Tj",
         u"x x x x.x.x"},
        {"a TAB glyph of a CID-keyed font",
         {{10,
           "<< /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-H "
           "/DescendantFonts [12 0 R] /ToUnicode 11 0 R >>"},
          {11, qm::test::pdfStream("",
                                   "begincmap 1 begincodespacerange <0000> <FFFF> "
                                   "endcodespacerange\n3 beginbfchar\n<0001> <0009>\n"
                                   "<0002> <0041>\n<0003> <0007>\nendbfchar\nendcmap")},
          {12,
           "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestCID /CIDSystemInfo << /Registry "
           "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>"}},
         "<000200010002000300020001> Tj",
         u"A A.A "},
    };
    expectPageTexts(cases);
}

// Names such as g3 or cid77 only number a glyph, so the character has to come from the embedded
// program's Unicode map, or from the base encoding where the name allows that. The same program
// lookup serves composite fonts that have no usable ToUnicode.
TEST(PDFPageTextTest, NamesThatSayNothingTakeTheProgramsCharacters) {
    qm::test::TinyTrueType named;
    named.names = {"g3", "a12", "cid77"};
    // Glyph 2 is left out of the map on purpose: "B", named a12, then has to fall back to its base
    // encoding, while glyphs 1 and 3 give U+0416 and U+4E00.
    named.unicode = {{0x0416, 1}, {0x4E00, 3}};
    const std::string trueType = qm::test::writeTinyTrueType(named);
    // Glyphs 1 and 2 by CID: Identity, then through a CIDToGIDMap (CID 3 → glyph 1).
    qm::test::TinyTrueType cidProgram;
    cidProgram.unicode = {{0x4E00, 1}, {0x0041, 2}};
    const std::string cidTrueType = qm::test::writeTinyTrueType(cidProgram);
    // Two bytes for each CID, high byte first: CID 0 to glyph 0, 1 to 2, 2 to 0 and 3 to 1. The
    // length has to be given, because a string made from the bare literal would end at its first
    // zero byte. Codes 3, 1 and 2 therefore read as U+4E00, "A" and, for glyph 0, a dot.
    const std::string cidToGid("\x00\x00\x00\x02\x00\x00\x00\x01", 8);

    // `extra` goes into the composite font and `descendantExtra` into its descendant. The
    // ToUnicode stream 14 and the glyph map 15 are written for every case but count only where one
    // of the two strings refers to them.
    const auto type0 = [&](const std::string& extra, const std::string& descendantExtra) {
        return std::map<int, std::string>{
            {10,
             "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Cid /Encoding /Identity-H "
             "/DescendantFonts [11 0 R] " +
                 extra + " >>"},
            {11,
             "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Cid /CIDSystemInfo << "
             "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 12 0 R "
             "/DW 1000 " +
                 descendantExtra + " >>"},
            {12, descriptor(4, "/FontFile2 13 0 R")},
            {13, binaryStream("", cidTrueType)},
            {14, toUnicodeStream("")},
            {15, binaryStream("", cidToGid)}};
    };
    // Without a program, the number in g3 is not the code 65 and that in cid1234 is not 67, so
    // both read as dots, while a12 is not taken for a glyph number and gives "B". A ToUnicode that
    // is a mere name or an empty stream must not hide what the program knows.
    const std::vector<FontCase> cases = {
        // Names no table knows, over a base encoding: the base encoding's characters, but for
        // glyph numbers, which say nothing of the code's character.
        {"subsetter names without a program",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
           "/WinAnsiEncoding /Differences [65 /g3 /a12 /cid1234] >> >>"}},
         "(ABCD) Tj",
         u".B.D"},
        {"subsetter names in a TrueType program with a Unicode map",
         {{10,
           "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Named /FirstChar 65 /LastChar "
           "67 /Widths [500 500 500] /Encoding << /BaseEncoding /WinAnsiEncoding /Differences "
           "[65 /g3 /a12 /cid77] >> /FontDescriptor 11 0 R >>"},
          {11, descriptor(32, "/FontFile2 12 0 R")},
          {12, binaryStream("", trueType)}},
         "(ABC) Tj",
         u"\u0416B\u4E00"},
        {"Type0 without ToUnicode", type0("", ""), "<00010002> Tj", u"\u4E00A"},
        {"Type0 with ToUnicode named Identity-H", type0("/ToUnicode /Identity-H", ""),
         "<00010002> Tj", u"\u4E00A"},
        {"Type0 with an empty ToUnicode", type0("/ToUnicode 14 0 R", ""), "<0002> Tj", u"A"},
        {"Type0 through a CIDToGIDMap", type0("", "/CIDToGIDMap 15 0 R"), "<000300010002> Tj",
         u"\u4E00A."},
    };
    expectPageTexts(cases);
}

// A Type0 font whose encoding is the embedded CMap `cmap`, Adobe-Japan1 CIDs, optionally with
// a ToUnicode.
std::map<int, std::string> embeddedCMapFont(const std::string& cmap,
                                            const std::string& toUnicode = {}) {
    std::map<int, std::string> objects = {
        {10,
         "<< /Type /Font /Subtype /Type0 /BaseFont /TestMin /Encoding 11 0 R /DescendantFonts "
         "[12 0 R]" +
             std::string(toUnicode.empty() ? "" : " /ToUnicode 13 0 R") + " >>"},
        {11, qm::test::pdfStream("/Type /CMap /CMapName /Test-H",
                                 "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n" +
                                     cmap +
                                     "\nendcmap CMapName currentdict /CMap defineresource "
                                     "pop end end")},
        {12,
         "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /TestMin /CIDSystemInfo << "
         "/Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> /FontDescriptor 14 0 R "
         "/DW 1000 >>"},
        {14, descriptor(4)}};
    if (!toUnicode.empty()) {
        objects[13] = toUnicodeStream(toUnicode);
    }
    return objects;
}

TEST(PDFPageTextTest, EmbeddedCMapsSplitAndMapTheCodes) {
    // The codespace decides how many bytes make a code, and the CID then gives the character. A
    // range from 0x20 at CID 1 puts "A", 0x41, on CID 34; CIDs 843, 844 and 845 are three
    // successive kana. In the UTF-8-like case E38182 has no CID and reads through the CMap's own
    // bfchar, C3A9 through ToUnicode. Bytes that fit no range count as one code each: in 41 8140
    // 82 the first and the last read as dots and the pair between them stays whole. A code without
    // a mapping is a dot too.
    const std::vector<FontCase> cases = {
        {"one-byte codespace, several entries on a line",
         embeddedCMapFont("1 begincodespacerange <00> <FF> endcodespacerange\n"
                          "1 begincidrange <20> <7E> 1 endcidrange\n"
                          "2 begincidchar <80> 843 <81> 845 endcidchar"),
         "(Hi!\\200\\201\\001) Tj", u"Hi!\u3042\u3044."},
        {"mixed lengths from a bundled CMap", embeddedCMapFont("/90ms-RKSJ-H usecmap"),
         "<82A04182A2> Tj", u"\u3042A\u3044"},
        {"four-byte codes",
         embeddedCMapFont("1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n"
                          "1 begincidchar <00000041> 34 endcidchar\n"
                          "1 begincidrange <00010000> <00010001> 843 endcidrange"),
         "<000000410001000000010001000000FF> Tj", u"A\u3042\u3043."},
        {"UTF-8-like ranges with text from the CMap and from ToUnicode",
         embeddedCMapFont("3 begincodespacerange <00> <7F> <C080> <DFBF> <E08080> <EFBFBF> "
                          "endcodespacerange\n"
                          "1 begincidrange <20> <7E> 1 endcidrange\n"
                          "1 beginbfchar <E38182> <3042> endbfchar",
                          "1 beginbfchar <C3A9> <00E9> endbfchar"),
         "<41C3A9E3818242> Tj", u"A\u00E9\u3042B"},
        {"bytes outside every codespace range",
         embeddedCMapFont("1 begincodespacerange <8140> <9FFC> endcodespacerange\n"
                          "1 begincidrange <8140> <817E> 633 endcidrange"),
         "<41814082> Tj", u".\u3000."},
    };
    expectPageTexts(cases);

    // WMode 1 writes vertically.
    const auto page = parsePage(
        pageWithFonts("/F1 10 0 R", embeddedCMapFont("/WMode 1 def\n/90ms-RKSJ-H usecmap"),
                      "BT /F1 10 Tf 300 700 Td <82A0> Tj ET"));
    // The size is checked in the same condition, so that index 0 exists when the direction is
    // read.
    ASSERT_TRUE(page && page->texts() && page->texts()->size() == 1);
    EXPECT_TRUE((*page->texts())[0]->isVertical());
}

// Entries must be told apart by their tokens, not by line ends. Read one entry to a line, codes 2
// and 3 would be lost, and so would 6 and 7. The two ranges give a, b and x, y.
TEST(PDFPageTextTest, ToUnicodeLinesWithSeveralEntriesKeepThemAll) {
    std::map<int, std::string> objects;
    objects[10] =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
        "/ToUnicode 11 0 R >>";
    objects[11] = toUnicodeStream(
        "3 beginbfchar <01> <0041> <02> <0042> <03> <0043> endbfchar\n"
        "2 beginbfrange <04> <05> <0061> <06> <07> <0078> endbfrange");
    expectPageTexts(
        {{"several entries", objects, "(\\001\\002\\003\\004\\005\\006\\007) Tj", u"ABCabxy"}});
}

// The opposite layout as well: the array of destinations for one range is spread over three lines,
// one element for each of the codes 1 to 3, and the bfchar entries after it stand two to a line.
TEST(PDFPageTextTest, ToUnicodeEntriesMayRunOverLinesAndShareThem) {
    std::map<int, std::string> objects;
    objects[10] =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
        "/ToUnicode 11 0 R >>";
    objects[11] = toUnicodeStream(
        "1 beginbfrange\n<01> <03> [<0058>\n<0059>\n<005A>]\nendbfrange\n"
        "4 beginbfchar\n<04> <0061> <05> <0062>\n<06> <0063> <07> <0064>\nendbfchar");
    expectPageTexts({{"array over three lines, two chars a line", objects,
                      "(\\001\\002\\003\\004\\005\\006\\007) Tj", u"XYZabcd"}});
}

// The encoding CMap splits the string into codes of one, three, three, three, three... bytes
TEST(PDFPageTextTest, UTF8LikeCodesReadThroughToUnicodeWithAstralCharacters) {
    // The byte ranges for one, two, three and four bytes do not overlap in their first byte, so
    // the first byte of a code settles its length. The CID range covers ASCII alone, which is how
    // "A" and "B" read without an entry in ToUnicode.
    const std::string codespace =
        "4 begincodespacerange <00> <7F> <C080> <DFBF> <E08080> <EFBFBF> <F0808080> <F7BFBFBF> "
        "endcodespacerange\n"
        "1 begincidrange <20> <7E> 1 endcidrange\n";
    // The bytes split as 41, E4B8AD, F09F9880, E69687, E69688 and 42. The four-byte code maps to a
    // surrogate pair that has to stay one character, and the range counts on from U+6587 to U+6588
    // for its second code.
    expectPageTexts({{"three- and four-byte codes",
                      embeddedCMapFont(codespace,
                                       "2 beginbfchar <E4B8AD> <4E2D>\n<F09F9880> <D83DDE00> "
                                       "endbfchar\n"
                                       "1 beginbfrange <E69687> <E69688> <6587> endbfrange"),
                      "<41E4B8ADF09F9880E69687E6968842> Tj", u"A\u4E2D\U0001F600\u6587\u6588B"}});
}

// These fonts have neither a program nor ToUnicode, so the text depends on the named CMap giving
// the CID and on the character collection giving the character for it. The ordering has to fit the
// encoding, since the same CID means different characters in different collections.
TEST(PDFPageTextTest, ChineseAndKoreanPredefinedCMapsReadAndSearch) {
    struct Case {
        const char* encoding;
        const char* ordering;
        std::string bytes;
        std::u16string text;
        // What the bytes read as one ASCII character each: no longer found.
        std::u16string latin;
    };
    // Taken byte by byte, 4E 2D 65 is the ASCII text "N-e", so a search for that shows whether the
    // codes were split in pairs. In the cases whose bytes are all above 0x7F, a dot stands in for
    // what unreadable bytes would give.
    const std::vector<Case> cases = {
        {"UniGB-UCS2-H", "GB1", "4E2D6587", u"\u4E2D\u6587", u"N-e"},
        {"UniGB-UCS2-V", "GB1", "4E2D6587", u"\u4E2D\u6587", u"N-e"},
        {"GBK-EUC-H", "GB1", "D6D0CEC4", u"\u4E2D\u6587", u"."},
        {"B5pc-H", "CNS1", "A4A4A4E5", u"\u4E2D\u6587", u"."},
        {"UniKS-UCS2-H", "Korea1", "D55CAD6D", u"\uD55C\uAD6D", u"\\m"},
        {"KSCms-UHC-H", "Korea1", "C7D1B1B9", u"\uD55C\uAD6D", u"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::map<int, std::string> objects = {
            {10, std::string("<< /Type /Font /Subtype /Type0 /BaseFont /TestCJK /Encoding /") +
                     c.encoding + " /DescendantFonts [11 0 R] >>"},
            {11, std::string("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /TestCJK "
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (") +
                     c.ordering + ") /Supplement 0 >> /FontDescriptor 12 0 R /DW 1000 >>"},
            {12, descriptor(4)}};
        const auto page = parsePage(
            pageWithFonts("/F1 10 0 R", objects, "BT /F1 10 Tf 72 720 Td <" + c.bytes + "> Tj ET"));
        ASSERT_TRUE(page && page->texts());
        EXPECT_EQ(page->pageText(), c.text);
        EXPECT_EQ(hitTexts(*page, c.text), std::vector<std::u16string>{c.text});
        EXPECT_TRUE(hitTexts(*page, c.latin).empty());
        // The ending -V is what makes a predefined CMap vertical, so the two UniGB-UCS2 cases read
        // the same text and differ in direction.
        EXPECT_EQ((*page->texts())[0]->isVertical(), std::string_view(c.encoding).ends_with("-V"));
    }
}

TEST(PDFPageTextTest, EveryPredefinedCMapOfTheFourCollectionsSplitsItsCodesAndReads) {
    struct Case {
        const char* encoding;
        const char* ordering;
        std::string bytes;
        std::u16string text;
    };
    // Codes of one to four bytes, as each CMap's codespace declares them; every glyph is one em
    // wide, so a code split into the wrong pieces shows in the count and the positions too.
    const std::vector<Case> cases = {
        {"GBKp-EUC-H", "GB1", "D6D0CEC4", u"\u4E2D\u6587"},
        {"GBK2K-H", "GB1", "D6D08139EE39CEC4", u"\u4E2D\u3400\u6587"},
        {"GBK2K-V", "GB1", "8139EE39D6D0", u"\u3400\u4E2D"},
        {"GBT-EUC-H", "GB1", "D6D0CEC4", u"\u4E2D\u6587"},
        {"UniGB-UTF8-H", "GB1", "41E4B8ADC2B7E69687", u"A\u4E2D\u00B7\u6587"},
        {"UniGB-UTF32-H", "GB1", "00004E2D0000658700000041", u"\u4E2D\u6587A"},
        {"ETenms-B5-H", "CNS1", "A4A4A4E5", u"\u4E2D\u6587"},
        {"ETenms-B5-V", "CNS1", "A4A4A4E5", u"\u4E2D\u6587"},
        {"UniCNS-UTF32-H", "CNS1", "00004E2D00006587", u"\u4E2D\u6587"},
        {"KSCms-UHC-HW-H", "Korea1", "C7D141B1B9", u"\uD55CA\uAD6D"},
        {"KSCpc-EUC-H", "Korea1", "C7D1B1B9", u"\uD55C\uAD6D"},
        {"UniKS-UTF8-H", "Korea1", "ED959CEAB5AD", u"\uD55C\uAD6D"},
        {"UniKS-UTF32-H", "Korea1", "0000D55C0000AD6D", u"\uD55C\uAD6D"},
        {"RKSJ-H", "Japan1", "93FA967B", u"\u65E5\u672C"},
        {"78-EUC-H", "Japan1", "C6FCCBDC", u"\u65E5\u672C"},
        {"UniJIS2004-UTF16-H", "Japan1", "65E5D842DF9F672C", u"\u65E5\U00020B9F\u672C"},
        {"UniJIS-UTF32-H", "Japan1", "000065E500020B9F", u"\u65E5\U00020B9F"},
        // A named encoding of its own whose codespace holds surrogate pairs.
        {"UniJIS-UTF16-V", "Japan1", "65E5D842DF9F672C", u"\u65E5\U00020B9F\u672C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::map<int, std::string> objects = {
            {10, std::string("<< /Type /Font /Subtype /Type0 /BaseFont /TestCJK /Encoding /") +
                     c.encoding + " /DescendantFonts [11 0 R] >>"},
            {11, std::string("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /TestCJK "
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (") +
                     c.ordering + ") /Supplement 0 >> /FontDescriptor 12 0 R /DW 1000 >>"},
            {12, descriptor(4)}};
        const auto page = parsePage(
            pageWithFonts("/F1 10 0 R", objects, "BT /F1 10 Tf 72 720 Td <" + c.bytes + "> Tj ET"));
        ASSERT_TRUE(page && page->texts());
        EXPECT_EQ(page->pageText(), c.text);
        EXPECT_EQ(hitTexts(*page, c.text), std::vector<std::u16string>{c.text});
        const bool vertical = std::string_view(c.encoding).ends_with("-V");
        const auto& texts = *page->texts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(texts[i]->isVertical(), vertical);
            // One em along the line per glyph.
            const qm::RectD r = texts[i]->rect().standardized();
            // Vertical text starts at y 720 and moves down, so the top edge of glyph i is at 720 -
            // 10i; horizontal text has its left edge at 72 + 10i.
            if (vertical) {
                EXPECT_NEAR(r.origin.y + r.size.height, 720 - 10.0 * static_cast<double>(i), 1e-6);
            } else {
                EXPECT_NEAR(r.origin.x, 72 + 10.0 * static_cast<double>(i), 1e-6);
            }
        }
    }
}

// The W and W2 arrays are keyed by CID, not by the code in the string or by the character. Each
// encoding reaches the CIDs in its own way, so a lookup by the wrong key would fall back to the
// default width of 1000 and move every glyph after it.
TEST(PDFPageTextTest, WidthsAreLookedUpByCID) {
    struct Glyph {
        std::u16string text;
        double minX, maxX, minY, maxY;
    };
    struct Case {
        const char* name;
        std::string encoding;
        std::string descendantExtra;
        std::string content;
        std::vector<Glyph> glyphs;
        // Stands last with a default, so that just the GB1 case has to name its collection.
        std::string ordering = "Japan1";
    };
    // Size 10 at (100, 500); the descriptor's ascent 800 and descent -200; vertical glyphs are
    // centred on their origin.
    const std::vector<Case> cases = {
        {"Shift_JIS widths by Adobe-Japan1 CID (A is 264, \u3042 843)",
         "90ms-RKSJ-H",
         "/W [264 [600] 843 [900]]",
         "<4182A041> Tj",
         {{u"A", 100, 106, 498, 508}, {u"\u3042", 106, 115, 498, 508}, {u"A", 115, 121, 498, 508}}},
        {"UTF-16 widths by Adobe-Japan1 CID (A is 34, \u3042 843)",
         "UniJIS-UCS2-H",
         "/W [34 [600] 843 [900]]",
         "<004130420041> Tj",
         {{u"A", 100, 106, 498, 508}, {u"\u3042", 106, 115, 498, 508}, {u"A", 115, 121, 498, 508}}},
        {"EUC-JP widths by CID",
         "EUC-H",
         "/W [843 [900]]",
         "<A4A2A4A2> Tj",
         {{u"\u3042", 100, 109, 498, 508}, {u"\u3042", 109, 118, 498, 508}}},
        {"vertical text advances down by W2, then DW2",
         "Identity-V",
         "/W [843 [300]] /W2 [843 [-500 150 880]] /DW2 [880 -1000]",
         "<034B034D034B> Tj",
         {{u"\u3042", 95, 105, 495, 500},
          {u"\u3044", 95, 105, 485, 495},
          {u"\u3042", 95, 105, 480, 485}}},
        {"vertical Shift_JIS",
         "90ms-RKSJ-V",
         "/W2 [843 [-500 150 880]]",
         "<82A082A2> Tj",
         {{u"\u3042", 95, 105, 495, 500}, {u"\u3044", 95, 105, 485, 495}}},
        {"GBK-EUC widths by Adobe-GB1 CID (\u4E2D is 4559, A 846)",
         "GBK-EUC-H",
         "/W [846 [300] 4559 [600]]",
         "<D6D041> Tj",
         {{u"\u4E2D", 100, 106, 498, 508}, {u"A", 106, 109, 498, 508}},
         "GB1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<int, std::string> objects = {
            {10, "<< /Type /Font /Subtype /Type0 /BaseFont /TestMin /Encoding /" + c.encoding +
                     " /DescendantFonts [11 0 R] >>"},
            {11,
             "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /TestMin /CIDSystemInfo << "
             "/Registry (Adobe) /Ordering (" +
                 c.ordering + ") /Supplement 6 >> /FontDescriptor 12 0 R /DW 1000 " +
                 c.descendantExtra + " >>"},
            {12, descriptor(4)}};
        const auto page = parsePage(
            pageWithFonts("/F1 10 0 R", objects, "BT /F1 10 Tf 100 500 Td " + c.content + " ET"));
        ASSERT_TRUE(page && page->texts());
        const auto& texts = *page->texts();
        ASSERT_EQ(texts.size(), c.glyphs.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(i);
            const qm::RectD r = texts[i]->rect().standardized();
            EXPECT_EQ(texts[i]->string(), c.glyphs[i].text);
            EXPECT_NEAR(r.origin.x, c.glyphs[i].minX, 1e-4);
            EXPECT_NEAR(r.origin.x + r.size.width, c.glyphs[i].maxX, 1e-4);
            EXPECT_NEAR(r.origin.y, c.glyphs[i].minY, 1e-4);
            EXPECT_NEAR(r.origin.y + r.size.height, c.glyphs[i].maxY, 1e-4);
        }
    }
}

TEST(PDFPageTextTest, TextOutsideTheCropBoxIsLeftOut) {
    struct Case {
        const char* name;
        std::string boxes;
        std::u16string text;
        std::string mediaBox = "/MediaBox [0 0 612 792]";
    };
    // Helvetica at 10: "in" at y 100, "slug" above the crop box, "edge" across its right side
    // (its "d" crosses the edge, "ge" lies beyond), "low" below the page, "cm" placed inside by a
    // transformation of text set outside.
    const std::string content =
        "BT /F1 10 Tf 72 100 Td (in) Tj ET BT /F1 10 Tf 72 720 Td (slug) Tj ET "
        "BT /F1 10 Tf 290 150 Td (edge) Tj ET BT /F1 10 Tf 72 -40 Td (low) Tj ET "
        "q 1 0 0 1 0 -600 cm BT /F1 10 Tf 72 800 Td (cm) Tj ET Q";
    // "low" at y -40 appears in no case, not even under the crop box that reaches down to -100,
    // because the crop box cannot show more than the media box has. Corners may be given in either
    // order. A media box with no area, or none, becomes 612 by 792, and a crop box then still
    // applies to that page.
    const std::vector<Case> cases = {
        {"crop box", "/CropBox [0 0 300 300]", u"in ed cm"},
        {"crop box written reversed", "/CropBox [300 300 0 0]", u"in ed cm"},
        {"no crop box: the media box", "", u"in slug edge cm"},
        {"crop box beyond the media box", "/CropBox [-100 -100 700 900]", u"in slug edge cm"},
        // Boxes the display replaces: the text it shows is the page's text.
        {"zero-area media box: the display's letter page", "", u"in slug edge cm",
         "/MediaBox [0 0 0 0]"},
        {"no media box: the display's letter page", "", u"in slug edge cm", ""},
        {"media box written reversed", "", u"in slug edge cm", "/MediaBox [612 792 0 0]"},
        {"crop box wholly outside the media box: the media box", "/CropBox [700 700 800 800]",
         u"in slug edge cm"},
        {"zero-area media box under a crop box", "/CropBox [0 0 300 300]", u"in ed cm",
         "/MediaBox [0 0 0 0]"},
    };
    std::map<int, std::string> objects;
    objects[10] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page =
            parsePage(pageWithFonts("/F1 10 0 R", objects, content, c.boxes, c.mediaBox));
        ASSERT_TRUE(page && page->texts());
        EXPECT_EQ(page->pageText(), c.text);
    }
}

// A page's content may be split over several streams. Here the two in the middle cannot be
// decoded, one for its filter and one for its data, and the text before and after them has to come
// through.
TEST(PDFPageTextTest, ContentStreamsThatDoNotDecodeLeaveTheOthersRead) {
    using qm::test::pdfStream;
    std::map<int, std::string> objects;
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 5 0 R 6 0 R 7 0 "
        "R] /Resources << /Font << /F1 8 0 R >> >> >>";
    objects[4] = pdfStream("", "BT /F1 10 Tf 72 720 Td (first) Tj ET");
    objects[5] = pdfStream("/Filter /JBIG2Decode", "not content");
    objects[6] = pdfStream("/Filter /FlateDecode", "not deflate data");
    // Sets its own font and position, so that it depends on nothing from the streams before it.
    objects[7] = pdfStream("", "BT /F1 10 Tf 72 700 Td (last) Tj ET");
    objects[8] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    const auto page = parsePage(qm::test::writeRawPdf(objects, "/Root 1 0 R"));
    ASSERT_TRUE(page && page->texts());
    EXPECT_EQ(page->pageText(), u"first last");
}

}  // namespace

// Word spacing goes by the code in the string: it is added after the one-byte code 32, whatever
// that code draws or reads as, and not after a two-byte code that happens to read as a space. The
// position of the last glyph shows whether it was applied.
TEST(PDFPageTextTest, WordSpacingMovesOnlyTheOneByteCode32) {
    struct Case {
        const char* name;
        std::string font;
        std::string content;
        std::u16string text;
        double lastX;
    };
    // Size 10 at x 72; the simple font's glyphs are 500 wide (5 units), the CID font's 1000.
    const std::string simple =
        "<< /Type /Font /Subtype /TrueType /BaseFont /TestSans /FirstChar 32 /LastChar 126 "
        "/Widths 13 0 R /Encoding /WinAnsiEncoding /FontDescriptor 12 0 R >>";
    const std::string identity =
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-H "
        "/DescendantFonts [11 0 R] /ToUnicode 14 0 R >>";
    // In the first case five glyphs of 10 units put the last at 72 + 40 = 112; a single
    // application of 3000 would throw it far off. In the others three glyphs of 5 units and one
    // spacing of 20 come before the last, so it stands at 107. When code 32 draws an "a", the text
    // gains a letter and the 20 units still read as a gap after it.
    const std::vector<Case> cases = {
        {"a two-byte code whose text is a space", identity, "3000 Tw <00410003004200430003> Tj",
         u"A BC ", 112},
        {"the one-byte space", simple, "20 Tw (a bc) Tj", u"a bc", 72 + 15 + 20},
        {"code 32 drawn as another glyph",
         "<< /Type /Font /Subtype /TrueType /BaseFont /TestSans /FirstChar 32 /LastChar 126 "
         "/Widths 13 0 R /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [32 /a] >> "
         "/FontDescriptor 12 0 R >>",
         // The word spacing after it stands between the glyphs as a gap.
         "20 Tw (a bc) Tj", u"aa bc", 72 + 15 + 20},
    };
    // One entry for each code from 32 to 126, to agree with FirstChar and LastChar in the font.
    std::string widths = "[";
    for (int i = 32; i <= 126; ++i) {
        widths += " 500";
    }
    widths += " ]";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<int, std::string> objects = {
            {10, c.font},
            {11,
             "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestCID /CIDSystemInfo << "
             "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 12 0 R "
             "/DW 1000 >>"},
            {12, descriptor(32)},
            {13, widths},
            {14, qm::test::pdfStream("",
                                     "begincmap 1 begincodespacerange <0000> <FFFF> "
                                     "endcodespacerange\n1 beginbfrange\n<0041> <0043> "
                                     "<0041>\nendbfrange\n1 beginbfchar\n<0003> <0020>\n"
                                     "endbfchar\nendcmap")}};
        const auto page = parsePage(
            pageWithFonts("/F1 10 0 R", objects, "BT /F1 10 Tf 72 720 Td " + c.content + " ET"));
        ASSERT_TRUE(page && page->texts());
        EXPECT_EQ(page->pageText(), c.text);
        const auto& texts = *page->texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_NEAR(texts[texts.size() - 1]->rect().origin.x, c.lastX, 1e-6);
    }
}

// A Differences name that no glyph list knows may still point at its code, may be a mere
// invention, or may be the number of some other glyph. Which one it is decides between the code's
// own character, the base encoding and a dot.
TEST(PDFPageTextTest, DifferencesNamesNoTableKnowsTakeTheBaseEncoding) {
    // Left without its closing brackets, so that each case can add an encoding and close the
    // dictionary.
    const std::string type3 =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 "
        "0] /CharProcs << >> /FirstChar 32 /LastChar 255 /Widths 11 0 R ";
    std::string widths = "[";
    for (int i = 32; i <= 255; ++i) {
        widths += " 500";
    }
    widths += " ]";
    // A letter and a number count when the number is the code, in decimal or hexadecimal: /a72 and
    // /G48 both mean 72, "H", and above 127 such names give Latin-1, so /GC9 at 201 is É. Glyph
    // numbers that differ from their codes, as /g100 at 48, stay dots, and so does /g7 between /A
    // and /C. An invented name takes the base encoding, or the standard one in a nonsymbolic font,
    // where 208 is a long dash; a symbolic font without a base encoding has nothing to offer and
    // gives a dot. The names a1 and a2 are ornaments only in the dingbats font.
    const std::vector<FontCase> cases = {
        {"letter and decimal code names in a bitmap font",
         {{10, type3 + "/Encoding << /Differences [72 /a72 105 /a105] >> >>"}, {11, widths}},
         "(Hi) Tj",
         u"Hi"},
        {"letter and hexadecimal code names",
         {{10, type3 + "/Encoding << /Differences [72 /G48 105 /g69 /G6A] >> >>"}, {11, widths}},
         "(Hij) Tj",
         u"Hij"},
        {"a Type3 font's invented names",
         {{10, type3 + "/Encoding << /Differences [97 /square /triangle] >> >>"}, {11, widths}},
         "(ab) Tj",
         u"ab"},
        {"dingbat names outside the dingbats font",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
           "/WinAnsiEncoding /Differences [65 /a1 /a12] >> >>"}},
         "(AB) Tj",
         u"AB"},
        {"dingbat names in the dingbats font",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << /Differences "
           "[65 /a1 66 /a2] >> >>"}},
         "(AB) Tj",
         u"\u2701\u2702"},
        {"an invented name over WinAnsi",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
           "/WinAnsiEncoding /Differences [233 /xyzzy 66 /Adieresis] >> >>"}},
         "(\\351B) Tj",
         u"\u00E9\u00C4"},
        {"an invented name in a non-symbolic font: the standard encoding",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /TestSerif /Encoding << /Differences [208 "
           "/xyzzy] >> /FontDescriptor 12 0 R >>"},
          {12, descriptor(32)}},
         "(\\320) Tj",
         u"\u2014"},
        {"a standard font without an encoding: the standard encoding",
         {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
         "(a\\320b\\047s) Tj",
         u"a\u2014b\u2019s"},
        {"code names above 127 read as Latin-1",
         {{10, type3 +
                   "/Encoding << /Differences [32 /a32 67 /a67 77 /a77 97 /a97 99 /a99 /a100 /a101 "
                   "/a102 104 /a104 110 /a110 224 /a224 233 /a233 252 /a252] >> >>"},
          {11, widths}},
         "(Caf\\351 \\340 M\\374nchen) Tj",
         u"Caf\u00E9 \u00E0 M\u00FCnchen"},
        {"hexadecimal code names above 127",
         {{10, type3 + "/Encoding << /Differences [69 /G45 201 /GC9 223 /GDF] >> >>"},
          {11, widths}},
         "(E\\311\\337) Tj",
         u"E\u00C9\u00DF"},
        {"glyph numbers that are not their codes stay unknown",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /TestSerif /Encoding << /Differences [48 "
           "/g100 /g101 /g102 /g103 /g104 64 /g116 /g117] >> /FontDescriptor 12 0 R >>"},
          {12, descriptor(32)}},
         "(01234@A) Tj",
         u"......."},
        {"glyph numbers that are their codes take the base encoding",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /TestSerif /Encoding << /BaseEncoding "
           "/WinAnsiEncoding /Differences [48 /g48 /g49 65 /g65] >> /FontDescriptor 12 0 R >>"},
          {12, descriptor(32)}},
         "(01A) Tj",
         u"01A"},
        {"a glyph number among glyph names stays unknown",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /TestSerif /Encoding << /Differences [65 "
           "/A /g7 /C] >> /FontDescriptor 12 0 R >>"},
          {12, descriptor(32)}},
         "(ABC) Tj",
         u"A.C"},
        {"a symbolic font's invented name without a base encoding stays unknown",
         {{10,
           "<< /Type /Font /Subtype /Type1 /BaseFont /TestSym /Encoding << /Differences [65 "
           "/xyzzy] >> /FontDescriptor 12 0 R >>"},
          {12, descriptor(4)}},
         "(A) Tj",
         u"."},
    };
    expectPageTexts(cases);
}

// A Type 3 font sets its own glyph scale, so its widths and its box have to go through FontMatrix
// instead of the usual thousandths. The TJ offset does not: it stays in thousandths of the font
// size in every case.
TEST(PDFPageTextTest, Type3GlyphsAreMeasuredThroughTheirFontMatrix) {
    struct Glyph {
        double minX, maxX, minY, maxY;
    };
    struct Case {
        const char* name;
        std::string font;
        std::u16string text;
        std::vector<Glyph> glyphs;
    };
    // "ab" and "c" at size 10 from x 72, y 720, the TJ gap 400/1000 of the size.
    const std::string encoding = "/Encoding << /Differences [97 /a /b /c] >> /CharProcs << >> ";
    // In thousandths, widths 500 and 600 put "a" at 72 to 77 and "b" up to 83; the offset adds 4,
    // so "c" starts at 87. In hundredths, a width of 60 is 6 units and the box from -20 to 80 runs
    // from 2 below the baseline to 8 above it. A box without height still has to give a glyph that
    // can be highlighted: one em high, from 717.5 to 727.5.
    const std::vector<Case> cases = {
        {"no descriptor, thousandths",
         "<< /Type /Font /Subtype /Type3 /FontBBox [0 -200 1000 800] /FontMatrix [0.001 0 0 "
         "0.001 0 0] /FirstChar 97 /LastChar 99 /Widths [500 600 700] " +
             encoding + ">>",
         u"ab c",
         {{72, 77, 718, 728}, {77, 83, 718, 728}, {87, 94, 718, 728}}},
        {"a FontMatrix of hundredths, with a descriptor",
         "<< /Type /Font /Subtype /Type3 /FontBBox [0 -20 60 80] /FontMatrix [0.01 0 0 0.01 0 0] "
         "/FirstChar 97 /LastChar 99 /Widths [60 50 60] /FontDescriptor 12 0 R " +
             encoding + ">>",
         u"ab c",
         {{72, 78, 718, 728}, {78, 83, 718, 728}, {87, 93, 718, 728}}},
        {"a box without height",
         "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 0 0] /FontMatrix [0.001 0 0 0.001 0 0] "
         "/FirstChar 97 /LastChar 99 /Widths [500 500 500] " +
             encoding + ">>",
         u"ab c",
         {{72, 77, 717.5, 727.5}, {77, 82, 717.5, 727.5}, {86, 91, 717.5, 727.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<int, std::string> objects = {{10, c.font}, {12, descriptor(32)}};
        const auto page = parsePage(
            pageWithFonts("/F1 10 0 R", objects, "BT /F1 10 Tf 72 720 Td [(ab)-400(c)] TJ ET"));
        ASSERT_TRUE(page && page->texts());
        EXPECT_EQ(page->pageText(), c.text);
        const std::vector<PDFTextBlockRef> hits = page->searchWithText(u"ab c");
        ASSERT_EQ(hits.size(), 1u);
        const auto& glyphs = hits[0]->textArray();
        // Three glyphs for a needle of four characters, since the gap is no glyph.
        ASSERT_EQ(glyphs.size(), c.glyphs.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            SCOPED_TRACE(i);
            const qm::RectD r = glyphs[i]->rect().standardized();
            EXPECT_NEAR(r.origin.x, c.glyphs[i].minX, 1e-4);
            EXPECT_NEAR(r.origin.x + r.size.width, c.glyphs[i].maxX, 1e-4);
            EXPECT_NEAR(r.origin.y, c.glyphs[i].minY, 1e-4);
            EXPECT_NEAR(r.origin.y + r.size.height, c.glyphs[i].maxY, 1e-4);
        }
    }
}

// Gaps and line breaks have to be measured along and across the baseline, not along the page's x
// and y. On a turned line each glyph has another y, which would look like a new line for every
// letter if the page axes were used.
TEST(PDFPageTextTest, TurnedBaselinesReadAlongThemselves) {
    // F1 glyphs are 500 units wide at size 10 (5 units).
    const std::vector<LinesCase> cases = {
        {"a word turned a quarter by Tm", "BT /F1 10 Tf 0 1 -1 0 100 300 Tm (Axis) Tj ET", u"Axis",
         1},
        {"a turned word placed glyph by glyph",
         "BT /F1 10 Tf 0 1 -1 0 100 300 Tm (A) Tj 0 1 -1 0 100 305 Tm (x) Tj 0 1 -1 0 100 310 Tm "
         "(i) Tj 0 1 -1 0 100 315 Tm (s) Tj ET",
         u"Axis", 1},
        {"turned words apart on one baseline",
         "BT /F1 10 Tf 0 1 -1 0 100 300 Tm (two) Tj 0 1 -1 0 100 320 Tm (words) Tj ET",
         u"two words", 1},
        {"two turned lines",
         "BT /F1 10 Tf 0 1 -1 0 100 300 Tm (one) Tj 0 1 -1 0 114 300 Tm (two) "
         "Tj ET",
         u"one two", 2},
        {"a word at 30 degrees placed glyph by glyph",
         "BT /F1 10 Tf 0.866 0.5 -0.5 0.866 100 300 Tm (a) Tj 0.866 0.5 -0.5 0.866 104.33 302.5 "
         "Tm (b) Tj 0.866 0.5 -0.5 0.866 108.66 305 Tm (c) Tj ET",
         u"abc", 1},
        {"upside down", "BT /F1 10 Tf -1 0 0 -1 300 300 Tm (ab) Tj -1 0 0 -1 290 300 Tm (cd) Tj ET",
         u"abcd", 1},
    };
    expectTextAndLines(cases, fixturePage);
}

// How wide a gap must be to read as a space cannot be taken from the width of the font's space
// alone: a wide space, as in a monospaced font, would swallow real word gaps, and a missing width
// says nothing of a space. Script matters as well, as Korean separates words where kana do not.
TEST(PDFPageTextTest, WordGapsFollowTheFontsOwnSpace) {
    struct Case {
        const char* name;
        const char* content;
        std::u16string text;
    };
    // F1 Helvetica (space 278/1000), F2 Times-Roman (250/1000), F3 an Identity-H font without a
    // one-byte space whose glyphs are Hangul syllables, F4 Courier (600/1000), F5 a font without
    // a space glyph whose widths start at code 40 and whose missing width is 500, F6 a font whose
    // space is 490/1000 wide.
    const std::vector<Case> cases = {
        {"a font without a space: its missing width is no space",
         "BT /F5 10 Tf 72 720 Td [(just)-220(one)-230(flavor)-240(shall)] TJ ET",
         u"just one flavor shall"},
        {"gaps of a quarter em in a monospaced font",
         "BT /F4 10 Tf 72 720 Td [(alpha)-250(beta)-290(gamma)] TJ ET", u"alpha beta gamma"},
        {"a wide space", "BT /F6 10 Tf 72 720 Td [(cos)-220(30)] TJ ET", u"cos 30"},
        {"a gap made by character spacing, the next word placed after the last glyph",
         "BT /F2 10 Tf 72 720 Td (an) Tj 9.44 0 Td 2.5 Tc (ys) Tj 0 Tc 11.39 0 Td (ingle) Tj ET",
         u"any single"},
        {"narrow character spacing keeps a word whole",
         "BT /F1 10 Tf 72 720 Td 0.8 Tc (Title) Tj -0.6 Tc 0 -14 Td (tight) Tj ET", u"Title tight"},
        {"a justified line with gaps just under 0.2 em",
         "BT /F1 10 Tf 72 720 Td [(a)-196(justified)-196(line)] TJ ET", u"a justified line"},
        {"the same in Times", "BT /F2 10 Tf 72 720 Td [(a)-196(justified)-196(line)] TJ ET",
         u"a justified line"},
        {"kerned letters stay together", "BT /F1 10 Tf 72 720 Td [(W)-60(o)-120(r)30(d)] TJ ET",
         u"Word"},
        {"Korean words", "BT /F3 10 Tf 72 720 Td [<000100020003>-280<00040005>] TJ ET",
         u"\uD55C\uAD6D\uC5B4 \uBB38\uC7A5"},
        {"Korean words by positions", "BT /F3 10 Tf 72 720 Td <00010002> Tj 23 0 Td <0003> Tj ET",
         u"\uD55C\uAD6D \uC5B4"},
        {"Korean letters kerned", "BT /F3 10 Tf 72 720 Td [<0001>-80<0002>] TJ ET",
         u"\uD55C\uAD6D"},
    };
    std::map<int, std::string> objects;
    objects[10] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    objects[11] = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>";
    objects[12] =
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestKorean /Encoding /Identity-H "
        "/DescendantFonts [13 0 R] /ToUnicode 14 0 R >>";
    objects[13] =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestKorean /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 15 0 R /DW 1000 >>";
    objects[14] = qm::test::pdfStream(
        "",
        "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange\n5 beginbfchar\n"
        "<0001> <D55C> <0002> <AD6D> <0003> <C5B4> <0004> <BB38> <0005> <C7A5>\n"
        "endbfchar\nendcmap");
    objects[15] = descriptor(4);
    objects[16] = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
    // Starts at code 40, so the space at 32 lies outside the widths and falls to the descriptor's
    // MissingWidth of 500.
    std::string from40 = "[";
    for (int i = 40; i <= 126; ++i) {
        from40 += " 500";
    }
    objects[17] =
        "<< /Type /Font /Subtype /Type1 /BaseFont /TestTeX /FirstChar 40 /LastChar 126 /Widths " +
        from40 + " ] /Encoding /WinAnsiEncoding /FontDescriptor 18 0 R >>";
    objects[18] =
        "<< /Type /FontDescriptor /FontName /TestTeX /Flags 32 /FontBBox [0 -200 1000 800] "
        "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /MissingWidth 500 >>";
    // The first entry is code 32, the space, at 490; the other codes up to 126 are 500 wide.
    std::string wideSpace = "[490";
    for (int i = 33; i <= 126; ++i) {
        wideSpace += " 500";
    }
    objects[19] =
        "<< /Type /Font /Subtype /TrueType /BaseFont /TestThai /FirstChar 32 /LastChar 126 "
        "/Widths " +
        wideSpace + " ] /Encoding /WinAnsiEncoding /FontDescriptor 20 0 R >>";
    objects[20] = descriptor(32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = parsePage(
            pageWithFonts("/F1 10 0 R /F2 11 0 R /F3 12 0 R /F4 16 0 R /F5 17 0 R /F6 19 0 R",
                          objects, c.content));
        ASSERT_TRUE(page && page->texts());
        EXPECT_EQ(page->pageText(), c.text);
    }

    // A Korean phrase is found across its word gap, and the hit covers only the glyphs.
    const auto page = parsePage(pageWithFonts(
        "/F3 12 0 R", objects, "BT /F3 10 Tf 72 720 Td [<000100020003>-280<00040005>] TJ ET"));
    ASSERT_TRUE(page);
    // The needle has the space and the joined glyph strings do not, since the gap is no character
    // of the page.
    EXPECT_EQ(hitTexts(*page, u"\uD55C\uAD6D\uC5B4 \uBB38\uC7A5"),
              std::vector<std::u16string>{u"\uD55C\uAD6D\uC5B4\uBB38\uC7A5"});
}

// Optional content can be hidden through marked content, through a form or an image with its own
// group, or through a membership dictionary that combines groups. Hidden content gives neither
// text nor images but still moves the text position, and marks have to nest and end properly for
// the content after them to show again.
TEST(PDFPageTextTest, ContentOfGroupsThatAreOffIsLeftOut) {
    // Groups 20 (on in the first configuration), 21 (off) and 22; membership dictionaries over
    // them; forms and images marked with groups.
    std::map<int, std::string> objects;
    objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    // Written out in full instead of through `pageWithFonts`, because the page also needs
    // Properties, which give the names used by the marks, and XObjects.
    objects[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
        "/Font << /F1 10 0 R >> /Properties << /On 20 0 R /Off 21 0 R /Other 22 0 R /AllOn 23 "
        "0 R /AnyOn 24 0 R /AnyOff 25 0 R /AllOff 26 0 R /NotOff 27 0 R /AndOnOff 28 0 R "
        "/Plain 29 0 R >> /XObject << /FmOff 30 0 R /FmOn 31 0 R /Im 32 0 R /ImOff 33 0 R "
        "/FmOpen 34 0 R >> >> >>";
    objects[10] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    objects[20] = "<< /Type /OCG /Name (On) >>";
    objects[21] = "<< /Type /OCG /Name (Off) >>";
    objects[22] = "<< /Type /OCG /Name (Other) >>";
    // The policies differ when group 20 is on and 21 off: AllOn hides, AnyOn and AnyOff show.
    // Object 24 names no policy and has to behave as AnyOn.
    objects[23] = "<< /Type /OCMD /OCGs [20 0 R 21 0 R] /P /AllOn >>";
    objects[24] = "<< /Type /OCMD /OCGs [20 0 R 21 0 R] >>";
    objects[25] = "<< /Type /OCMD /OCGs [20 0 R 21 0 R] /P /AnyOff >>";
    objects[26] = "<< /Type /OCMD /OCGs 21 0 R /P /AllOff >>";
    objects[27] = "<< /Type /OCMD /VE [/Not 21 0 R] >>";
    // The expression decides over the groups and their policy.
    objects[28] = "<< /Type /OCMD /OCGs [20 0 R] /P /AnyOn /VE [/And 20 0 R [/Or 21 0 R]] >>";
    objects[29] = "<< /MCID 0 >>";
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 500 500] ";
    objects[30] =
        qm::test::pdfStream(form + "/OC 21 0 R", "BT /F1 10 Tf 72 300 Td (formoff) Tj ET");
    objects[31] = qm::test::pdfStream(form + "/OC 20 0 R", "BT /F1 10 Tf 72 280 Td (formon) Tj ET");
    const std::string image =
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 ";
    objects[32] = qm::test::pdfStream(image, std::string(1, '\x80'));
    objects[33] = qm::test::pdfStream(image + "/OC 21 0 R", std::string(1, '\x80'));
    // Marked content the form leaves open ends with it.
    objects[34] =
        qm::test::pdfStream(form, "/OC /Off BDC BT /F1 10 Tf 72 260 Td (unclosed) Tj ET /Span BMC");
    std::string content;
    int y = 720;
    // Puts one letter on a line of its own between the given operators and moves 14 down, so every
    // visible letter is set off by a space in the expected text.
    const auto line = [&](const std::string& before, const std::string& text,
                          const std::string& after) {
        content += before + " BT /F1 10 Tf 72 " + std::to_string(y) + " Td (" + text + ") Tj ET " +
                   after + "\n";
        y -= 14;
    };
    line("", "a", "");
    line("/OC /Off BDC", "b", "EMC");
    line("/OC /On BDC", "c", "EMC");
    line("/OC /Other BDC", "d", "EMC");
    line("/OC /AllOn BDC", "e", "EMC");
    line("/OC /AnyOn BDC", "f", "EMC");
    line("/OC /AnyOff BDC", "g", "EMC");
    line("/OC /AllOff BDC", "h", "EMC");
    line("/OC /NotOff BDC", "i", "EMC");
    line("/OC /AndOnOff BDC", "j", "EMC");
    line("/Artifact /Plain BDC", "k", "EMC");
    // Two marks are opened and one is closed, so the EMC after "l" ends just the span. The next
    // line, "m", is still inside the hidden group, and its own EMC closes that group.
    line("/OC /Off BDC /Span BMC", "l", "EMC");
    line("", "m", "EMC");
    // The image and the visible form are shown a second time inside a hidden mark, so they count
    // once when group 21 is off. With nothing hidden, three images are drawn.
    content += "/FmOff Do /FmOn Do /FmOpen Do /Im Do /ImOff Do /OC /Off BDC /Im Do /FmOn Do EMC\n";
    line("", "n", "");
    // Hidden text still moves the text position.
    content += "BT /F1 10 Tf 72 100 Td (ab) Tj /OC /Off BDC (XXXX) Tj EMC (cd) Tj ET";
    objects[4] = qm::test::pdfStream("", content);

    struct Case {
        const char* name;
        std::string properties;
        std::u16string text;
        std::size_t images;
    };
    const std::string groups = "/OCGs [20 0 R 21 0 R 22 0 R] ";
    // In the second case the base state turns off group 22 too, so "d" goes and the rest stays as
    // in the first. With every group on, the conditions that ask for an off group, "g", "h" and
    // "i", are the ones hidden. Without OCProperties in the catalog no mark hides anything,
    // whatever its dictionary asks for.
    const std::vector<Case> cases = {
        {"one group off", "<< " + groups + "/D << /OFF [21 0 R] >> >>",
         u"a c d f g h i k formon n ab cd", 1},
        {"all off but one", "<< " + groups + "/D << /BaseState /OFF /ON [20 0 R] >> >>",
         u"a c f g h i k formon n ab cd", 1},
        {"no configuration: every group on, so none is off", "<< " + groups + ">>",
         u"a b c d e f j k l m formoff formon unclosed formon n abXXXXcd", 3},
        {"no optional content: marks are ignored", "",
         u"a b c d e f g h i j k l m formoff formon unclosed formon n abXXXXcd", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objects[1] = "<< /Type /Catalog /Pages 2 0 R" +
                     (c.properties.empty() ? "" : " /OCProperties " + c.properties) + " >>";
        auto opened = qm::PdfDocument::open(
            qm::test::memoryProvider(qm::test::writeRawPdf(objects, "/Root 1 0 R")));
        ASSERT_TRUE(opened.document);
        PDFParser parser;
        // Images are parsed along with the text here, which `parsePage` does not ask for.
        parser.parsePageForPageRef(opened.document->page(1), 1,
                                   PDFParseTargetText | PDFParseTargetImage);
        const auto page = parser.parseResult();
        ASSERT_TRUE(page && page->texts() && page->images());
        EXPECT_EQ(page->pageText(), c.text);
        EXPECT_EQ(page->images()->size(), c.images);
    }
}

// A change of height alone does not make a new line. A smaller run that goes on where the last
// glyph ended belongs to the same line, as does the return to the baseline after it, while a step
// back towards the start of the line begins a new one even if it is small in height.
TEST(PDFPageTextTest, RaisedAndLoweredRunsStayOnTheirLine) {
    // F1 glyphs are 500 units wide (5 units at size 10, 3.5 at 7).
    const std::vector<LinesCase> cases = {
        {"a footnote mark placed by the text matrix",
         "BT /F1 10 Tf 1 0 0 1 72 720 Tm (Andreas Gal) Tj /F1 7 Tf 1 0 0 1 127 724 Tm (*+) Tj /F1 "
         "10 Tf 1 0 0 1 134 720 Tm (, Brendan Eich) Tj ET",
         u"Andreas Gal*+, Brendan Eich", 1},
        {"a citation raised by Td",
         "BT /F1 10 Tf 72 720 Td (as shown before) Tj 75 3.5 Td /F1 6 Tf (12) Tj 6 -3.5 Td /F1 10 "
         "Tf (, the method) Tj ET",
         u"as shown before12, the method", 1},
        {"raised by half a line in its own text object",
         "BT /F1 10 Tf 72 720 Td (granted) Tj ET BT /F1 8 Tf 107 726 Td (*) Tj ET BT /F1 10 Tf 111 "
         "720 Td (, for) Tj ET",
         u"granted*, for", 1},
        {"a subscript and a superscript over it",
         "BT /F1 10 Tf 1 0 0 1 72 720 Tm (x) Tj /F1 7 Tf 1 0 0 1 77 716 Tm (i) Tj 1 0 0 1 77 725 "
         "Tm "
         "(2) Tj /F1 10 Tf 1 0 0 1 81 720 Tm (=y) Tj ET",
         u"xi2=y", 1},
        {"a subscript by the text rise",
         "BT /F1 10 Tf 72 720 Td (x) Tj -3 Ts (i) Tj 0 Ts (+1) Tj ET", u"xi+1", 1},
        {"a line's first glyph raised after the last line",
         "BT /F1 10 Tf 72 720 Td (end) Tj /F1 7 Tf 0 -10 Td (1) Tj /F1 10 Tf 4 -4 Td (note) Tj ET",
         u"end 1note", 2},
        {"the next line, however close", "BT /F1 10 Tf 72 720 Td (one) Tj 0 -9 Td (two) Tj ET",
         u"one two", 2},
        {"a raised run after a jump back is a new line",
         "BT /F1 10 Tf 72 720 Td (a long line) Tj 0 4 Td (next) Tj ET", u"a long line next", 2},
    };
    expectTextAndLines(cases, fixturePage);
}

// Breaks are found between neighbouring glyphs, including those that are then dropped. A space or
// a line break in front of a dropped glyph has to pass on to the next one that stays, or two words
// or lines would run together.
TEST(PDFPageTextTest, GlyphsLeftOutByTheCropBoxLeaveTheirBreaksToTheNext) {
    // Helvetica at 10 in the crop box [0 0 300 300].
    const std::vector<LinesCase> cases = {
        {"a line whose first glyph lies left of the box",
         "BT /F1 10 Tf 250 200 Td (inside) Tj ET BT /F1 10 Tf -6 186 Td (paddle) Tj ET",
         u"inside addle", 2},
        {"a line whose first word lies left of the box",
         "BT /F1 10 Tf 250 200 Td (inside) Tj ET BT /F1 10 Tf -12 186 Td [(p)-300(addle)] TJ ET",
         u"inside addle", 2},
        {"a mark above the box after a word gap",
         "BT /F1 10 Tf 72 298 Td (x) Tj ET BT /F1 7 Tf 1 0 0 1 80 303 Tm (2) Tj ET BT /F1 10 Tf 1 "
         "0 0 1 83.892 298 Tm (y) Tj ET",
         u"x y", 1},
    };
    std::map<int, std::string> objects;
    objects[10] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    expectTextAndLines(cases, [&](const std::string& content) {
        return pageWithFonts("/F1 10 0 R", objects, content, "/CropBox [0 0 300 300]");
    });
}

// The ligature characters U+FB00 to U+FB06 are replaced by their letters when the text is read,
// also in the middle of a longer mapping and for both kinds of font. Searching and copying then
// see plain letters, while the page still has one element for each glyph.
TEST(PDFPageTextTest, TypographicLigaturesAreSpelledOut) {
    std::map<int, std::string> objects;
    objects[10] =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
        "/ToUnicode 11 0 R >>";
    objects[11] = toUnicodeStream(
        "8 beginbfchar\n<01> <FB00>\n<02> <FB01>\n<03> <FB02>\n<04> <FB03>\n<05> <FB04>\n<06> "
        "<FB05>\n<07> <FB06>\n<08> <0041FB010042>\nendbfchar");
    objects[12] =
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-H "
        "/DescendantFonts [13 0 R] /ToUnicode 14 0 R >>";
    objects[13] =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestCID /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 >>";
    // The range starts at U+FB00 for code 1, so code 4 is U+FB03 and reads "ffi".
    objects[14] = qm::test::pdfStream("",
                                      "begincmap 1 begincodespacerange <0000> <FFFF> "
                                      "endcodespacerange\n1 beginbfrange\n<0001> <0007> "
                                      "<FB00>\nendbfrange\nendcmap");
    const auto page = parsePage(
        pageWithFonts("/F1 10 0 R /F2 12 0 R", objects,
                      "BT /F1 10 Tf 72 720 Td (\\001 \\002 \\003 \\004 \\005 \\006 \\007 \\010 "
                      "o\\004ce) Tj ET BT /F2 10 Tf 72 700 Td <0004> Tj ET"));
    ASSERT_TRUE(page && page->texts() && page->textLines());
    // U+FB05 is a long s with a t, so it spells out as U+017F and "t", whereas U+FB06 gives a
    // plain "st".
    EXPECT_EQ(page->pageText(), u"ff fi fl ffi ffl \u017Ft st AfiB office ffi");
    // Still one glyph each.
    EXPECT_EQ(page->texts()->size(), 21u);
    // A hit and a line read out as copy reads them.
    const std::vector<PDFTextBlockRef> hits = page->searchWithText(u"office");
    ASSERT_EQ(hits.size(), 1u);
    // The letters "ffi" come from one glyph, so six letters cover four glyphs.
    EXPECT_EQ(hits[0]->textArray().size(), 4u);
    EXPECT_EQ(hits[0]->string(), u"office");
    ASSERT_EQ(page->textLines()->size(), 2u);
    EXPECT_EQ((*page->textLines())[1]->string(), u"ffi");
}
