/*
 * Checks how PDF objects become PDFValue trees and how the fonts made from them are reused. The
 * first tests write a tiny PDF in memory, fetch object 1 through qpdf and convert it, which lets
 * them place cycles, nesting and streams exactly. The later ones parse a generated page with fonts
 * in the page and in a form, and read the conversion counts to see what was reused. Reuse is tried
 * first with one converter across two parsers, then with one PDFRunFonts shared by the converters
 * of several threads.
 */
#include "analysis/pdf_resource_converter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "analysis/pdf_parser.h"
#include "analysis/pdf_run_fonts.h"
#include "analysis/pdf_stream_data.h"
#include "page_fixture.h"
#include "platform/pdf_document.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace {

// Object 1 of a small file holding `body`, with `extra` objects alongside.
struct ObjectFixture {
    // Declared before the handle and so destroyed after it, because the handle refers to an object
    // of this document's QPDF.
    std::unique_ptr<qm::PdfDocument> document;
    QPDFObjectHandle object;
};

// Objects 1 to 3 are set here and would replace entries of the same number in `extra`, so callers
// number theirs from 4. If the file does not open, a failure is recorded and the handle stays
// uninitialized.
ObjectFixture objectFixture(const std::string& body, std::map<int, std::string> extra = {}) {
    extra[1] = body;
    extra[2] = "<< /Type /Catalog /Pages 3 0 R >>";
    // The catalog and the empty page tree are there to make the file well formed; the tests never
    // ask for a page.
    extra[3] = "<< /Type /Pages /Kids [] /Count 0 >>";
    ObjectFixture fixture;
    fixture.document =
        qm::PdfDocument::open(qm::test::memoryProvider(qm::test::writeRawPdf(extra, "/Root 2 0 R")))
            .document;
    EXPECT_TRUE(fixture.document);
    if (fixture.document) {
        fixture.object = fixture.document->qpdf().getObjectByID(1, 0);
    }
    return fixture;
}

TEST(PDFResourceConverterTest, ConvertsFontDictionariesToValues) {
    const ObjectFixture fixture = objectFixture(
        "<< /Type /Font /FirstChar 32 /Widths [250 333.5 null 7] /Big 99999999999 "
        "/FontDescriptor << /Ascent 891.5 /Flag true /Name (T\\351xt) >> /Skip null "
        "/FontFile 4 0 R /N#C3#A9 1 /Bad /#C3#A9 >>",
        {{4, qm::test::pdfStream("/Filter /ASCIIHexDecode", "414243>")}});
    // The converter is a temporary that is gone after this line, so the value must stand without
    // it.
    const auto value = PDFResourceConverter().convert(fixture.object);
    ASSERT_TRUE(value && value->dictionary());
    EXPECT_EQ(*value->find("Type")->string(), "Font");
    EXPECT_EQ(*value->find("FirstChar")->number(), 32);
    // Integers of a dictionary saturate at 32 bits.
    EXPECT_EQ(*value->find("Big")->number(), 2147483647.0);
    const qm::PDFArray& widths = *value->find("Widths")->array();
    // The null entry is dropped and later entries move down: 7 is fourth in the file and third
    // here.
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(*widths[0].number(), 250);
    EXPECT_EQ(*widths[1].number(), 333.5);
    EXPECT_EQ(*widths[2].number(), 7);
    const qm::PDFValue& descriptor = *value->find("FontDescriptor");
    EXPECT_EQ(*descriptor.find("Ascent")->number(), 891.5);
    EXPECT_EQ(*descriptor.find("Flag")->boolean(), true);
    // The octal escape \351 is byte 0xE9, which is é in the PDF's own text encoding; it comes out
    // as U+00E9.
    EXPECT_EQ(*descriptor.find("Name")->string(), "T\u00E9xt");
    // A font program is kept as stored and decodes to its data.
    const qm::PDFEncodedStream* program = value->find("FontFile")->encodedData();
    ASSERT_TRUE(program);
    // Still the hex digits with their end marker. Decoding turns 41 42 43 into "ABC".
    EXPECT_EQ(program->bytes, "414243>");
    const auto decoded = PDFStreamData::decode(*program, 100);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bytes, "ABC");
    EXPECT_FALSE(decoded->incomplete);
    // Null values, non-ASCII keys and names are left out.
    EXPECT_FALSE(value->find("Skip"));
    EXPECT_FALSE(value->find("Bad"));
    // Of nine keys, Type, FirstChar, Widths, Big, FontDescriptor and FontFile remain. The count is
    // what shows that the non-ASCII key is gone, since no lookup above asks for it.
    EXPECT_EQ(value->dictionary()->size(), 6u);
}

TEST(PDFResourceConverterTest, StopsAtCyclesDepthAndBudgets) {
    {
        // A dictionary reaching itself through an array.
        const ObjectFixture fixture = objectFixture("<< /Self [1 0 R] /A 1 >>");
        const auto value = PDFResourceConverter().convert(fixture.object);
        ASSERT_TRUE(value);
        // The reference back to object 1 is left out while the array that held it stays, and
        // conversion goes on to the next key.
        EXPECT_TRUE(value->find("Self")->array()->empty());
        EXPECT_EQ(*value->find("A")->number(), 1);
    }
    {
        // Shared objects that are not on the path are converted each time they occur.
        const ObjectFixture fixture = objectFixture("<< /A 4 0 R /B 4 0 R >>", {{4, "[1 2]"}});
        const auto value = PDFResourceConverter().convert(fixture.object);
        // Cycle detection has to follow the current path, not all objects seen so far; otherwise B
        // would lose the array that A has already used.
        EXPECT_EQ(value->find("A")->array()->size(), 2u);
        EXPECT_EQ(value->find("B")->array()->size(), 2u);
    }
    {
        const ObjectFixture fixture = objectFixture("<< /A << /B << /C << /D 1 >> >> >> >>");
        PDFResourceConverter::Limits limits;
        // With the outer dictionary at depth 0, A's value is at 1 and B's at 2. C's value would be
        // at 3, so B's dictionary is kept but comes out empty.
        limits.maxDepth = 2;
        const auto value = PDFResourceConverter(limits).convert(fixture.object);
        const qm::PDFValue* b = value->find("A")->find("B");
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->dictionary()->empty());
    }
    {
        const ObjectFixture fixture = objectFixture("<< /A [1 2 3 4 5 6 7 8] >>");
        PDFResourceConverter::Limits limits;
        // The outer dictionary and the array take two of the five nodes, which leaves room for
        // three of the eight numbers.
        limits.maxNodes = 5;
        const auto value = PDFResourceConverter(limits).convert(fixture.object);
        EXPECT_EQ(value->find("A")->array()->size(), 3u);
    }
    {
        const ObjectFixture fixture = objectFixture(
            "<< /F1 4 0 R /F2 5 0 R >>", {{4, qm::test::pdfStream("", std::string(600, 'a'))},
                                          {5, qm::test::pdfStream("", std::string(600, 'b'))}});
        PDFResourceConverter::Limits limits;
        // The first 600 bytes fit; another 600 would make 1200. The stream that does not fit is
        // left out whole, not cut to the remaining 400.
        limits.maxBytes = 1000;
        const auto value = PDFResourceConverter(limits).convert(fixture.object);
        EXPECT_TRUE(value->find("F1"));
        EXPECT_FALSE(value->find("F2"));
    }
    {
        // A font program kept as stored counts its stored bytes (keys are taken in order).
        const ObjectFixture fixture =
            objectFixture("<< /FontFile2 4 0 R /Other 5 0 R >>",
                          {{4, qm::test::pdfStream("", std::string(600, 'a'))},
                           {5, qm::test::pdfStream("", std::string(600, 'b'))}});
        PDFResourceConverter::Limits limits;
        limits.maxBytes = 1000;
        const auto value = PDFResourceConverter(limits).convert(fixture.object);
        // FontFile2 sorts before Other and so takes its 600 bytes first, leaving too little for
        // the second stream.
        ASSERT_TRUE(value->find("FontFile2"));
        EXPECT_EQ(value->find("FontFile2")->encodedData()->bytes.size(), 600u);
        EXPECT_FALSE(value->find("Other"));
    }
}

TEST(PDFResourceConverterTest, ConvertsEachFontOncePerRun) {
    auto opened = qm::PdfDocument::open(qm::test::memoryProvider(qm::test::buildPageFixture(
        qm::test::PageFixture("BT /F1 10 Tf 0 0 Td (A) Tj ET /Fm1 Do"))));
    ASSERT_TRUE(opened.document);
    // Created outside the loop because it carries the converted fonts from one parser to the next.
    const auto converter = std::make_shared<PDFResourceConverter>();
    for (int run = 0; run < 2; ++run) {
        PDFParser parser(converter);
        ASSERT_TRUE(parser.parsePageForPageRef(opened.document->page(1), 1, PDFParseTargetText));
        EXPECT_EQ((*parser.parseResult()->texts())[0]->string(), u"A");
        // Both parsers list all four fonts, whether they were converted or reused. Without reuse
        // the count below would be 8.
        EXPECT_EQ(parser.fontDic().size(), 4u);
    }
    // Four fonts on the page and in the form, each converted once for both pages.
    EXPECT_EQ(converter->fontConversions(), 4u);
}

// The threads of a run each read their own document of the file; a font one thread has made
// is taken by the others with its value and decoding, and metrics of their own.
TEST(PDFResourceConverterTest, TheRunsThreadsShareTheirFonts) {
    // F1 shows "A", F2 maps code 0041 to the kana U+3042, and the form adds another "A", which
    // gives the text expected below.
    const std::string file = qm::test::buildPageFixture(
        qm::test::PageFixture("BT /F1 10 Tf 0 0 Td (A) Tj /F2 10 Tf <0041> Tj ET /Fm1 Do"));
    const auto fonts = std::make_shared<PDFRunFonts>();
    const auto budget = std::make_shared<qm::PDFFontTableBudget>();
    // What one worker owns. A QPDF must not be used by two threads at once, so each worker has its
    // own document and converter; the font store and the table budget are what they share.
    struct Thread {
        std::unique_ptr<qm::PdfDocument> document;
        std::shared_ptr<PDFResourceConverter> converter;
        std::u16string text;
        std::vector<std::shared_ptr<qm::PDFFontInfo>> fonts;
    };
    // Clears the earlier text and fonts before filling them, so it can run again on the same
    // worker. It touches nothing but the worker it is given, which lets the threads below call it
    // without a lock.
    const auto parse = [](Thread& t) {
        PDFParser parser(t.converter);
        if (!parser.parsePageForPageRef(t.document->page(1), 1, PDFParseTargetText)) {
            return;
        }
        t.text.clear();
        for (const auto& text : *parser.parseResult()->texts()) {
            t.text += text->string();
        }
        t.fonts.clear();
        for (const auto& [name, font] : parser.fontDic()) {
            t.fonts.push_back(font);
        }
    };
    std::vector<Thread> threads(3);
    for (Thread& t : threads) {
        t.document = qm::PdfDocument::open(qm::test::memoryProvider(file)).document;
        ASSERT_TRUE(t.document);
        t.converter = std::make_shared<PDFResourceConverter>(budget, nullptr, fonts);
    }
    // These two run one after the other on the test's own thread, so the counts are certain: the
    // first converts all four fonts and the second finds them in the shared store.
    parse(threads[0]);
    parse(threads[1]);
    EXPECT_EQ(threads[0].converter->fontConversions(), 4u);
    EXPECT_EQ(threads[1].converter->fontConversions(), 0u);
    EXPECT_EQ(threads[0].text, u"A\u3042A");
    EXPECT_EQ(threads[1].text, threads[0].text);
    ASSERT_EQ(threads[1].fonts.size(), threads[0].fonts.size());
    // Pairing by index relies on both font dictionaries being walked in the same order, which
    // holds for the same page.
    for (std::size_t i = 0; i < threads[0].fonts.size(); ++i) {
        const auto& mine = threads[0].fonts[i];
        const auto& theirs = threads[1].fonts[i];
        ASSERT_TRUE(mine && theirs);
        EXPECT_NE(mine, theirs);
        // Same address, not just equal content: the two font objects differ but refer to one
        // converted resource.
        EXPECT_EQ(&mine->fontResource(), &theirs->fontResource());
        // Not every font need have glyph metrics. Where they exist, the two threads must not hold
        // the same object.
        if (mine->glyphInfo() != nullptr) {
            EXPECT_NE(mine->glyphInfo(), theirs->glyphInfo());
        }
    }

    // At once, on threads of their own (for ThreadSanitizer): the same text everywhere.
    {
        // The closing brace of this block destroys the jthreads, which joins them, so the texts
        // are read below only after all writing has ended. `threads` must not grow meanwhile, as
        // the lambdas hold references to its elements.
        std::vector<std::jthread> running;
        for (Thread& t : threads) {
            running.emplace_back([&parse, &t] {
                for (int i = 0; i < 3; ++i) {
                    parse(t);
                }
            });
        }
    }
    for (const Thread& t : threads) {
        EXPECT_EQ(t.text, u"A\u3042A");
    }

    // Threads meeting the same fonts at once make each of them once between them.
    const auto sharedAtOnce = std::make_shared<PDFRunFonts>();
    // A new store and new converters make all the workers start without fonts; otherwise they
    // would find those made above.
    for (Thread& t : threads) {
        t.converter = std::make_shared<PDFResourceConverter>(budget, nullptr, sharedAtOnce);
    }
    {
        std::vector<std::jthread> running;
        for (Thread& t : threads) {
            running.emplace_back([&parse, &t] { parse(t); });
        }
    }
    std::size_t conversions = 0;
    for (const Thread& t : threads) {
        EXPECT_EQ(t.text, u"A\u3042A");
        conversions += t.converter->fontConversions();
    }
    // Which worker converts which font depends on scheduling, so only the sum is fixed. A split
    // such as 2 + 1 + 1 passes, while three workers each converting all four would give 12.
    EXPECT_EQ(conversions, 4u);
}

}  // namespace
