/*
 * Converts qpdf objects into plain values and checks what is kept, what is dropped and where
 * conversion stops. objectFixture writes a small file around one object and hands back its handle,
 * which the tests pass to a converter with default limits, tightened limits or access to the
 * file's bytes. describe turns a value into text, so that the width-array test can compare a value
 * read from the bytes with the one qpdf gives. The last test goes through the page parser instead,
 * to show that one converter shared by several parsers converts a font once.
 */
#include "analysis/content/pdf_resource_converter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "analysis/content/pdf_parser.h"
#include "analysis/objects/pdf_stream_data.h"
#include "analysis/page_fixture.h"
#include "platform/pdf_document.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace {

// Object 1 of a small file holding `body`, with `extra` objects alongside.
struct ObjectFixture {
    // Held beside the handle because a qpdf handle is only usable while its document lives. Being
    // declared first, it is destroyed last.
    std::unique_ptr<qm::PdfDocument> document;
    QPDFObjectHandle object;
};

// Objects 1 to 3 are overwritten here, so extra objects must be numbered from 4. The page tree is
// empty, since only object 1 is looked at.
ObjectFixture objectFixture(const std::string& body, std::map<int, std::string> extra = {}) {
    extra[1] = body;
    extra[2] = "<< /Type /Catalog /Pages 3 0 R >>";
    extra[3] = "<< /Type /Pages /Kids [] /Count 0 >>";
    ObjectFixture fixture;
    fixture.document =
        qm::PdfDocument::open(qm::test::memoryProvider(qm::test::writeRawPdf(extra, "/Root 2 0 R")))
            .document;
    EXPECT_TRUE(fixture.document);
    // If opening failed, the handle stays uninitialised and the expectation above has already
    // marked the test as failed.
    if (fixture.document) {
        fixture.object = fixture.document->qpdf().getObjectByID(1, 0);
    }
    return fixture;
}

TEST(PDFResourceConverterTest, ConvertsFontDictionariesToValues) {
    // The doubled backslash leaves the octal escape for the PDF reader: \351 is é, which comes
    // back as UTF-8. In names, #C3#A9 stands for the two bytes of the same letter.
    const ObjectFixture fixture = objectFixture(
        "<< /Type /Font /FirstChar 32 /Widths [250 333.5 null 7] /Big 99999999999 "
        "/FontDescriptor << /Ascent 891.5 /Flag true /Name (T\\351xt) >> /Skip null "
        "/FontFile 4 0 R /N#C3#A9 1 /Bad /#C3#A9 >>",
        {{4, qm::test::pdfStream("/Filter /ASCIIHexDecode", "414243>")}});
    const auto value = PDFResourceConverter().convert(fixture.object);
    ASSERT_TRUE(value && value->dictionary());
    EXPECT_EQ(*value->find("Type")->string(), "Font");
    EXPECT_EQ(*value->find("FirstChar")->number(), 32);
    // Integers of a dictionary saturate at 32 bits.
    EXPECT_EQ(*value->find("Big")->number(), 2147483647.0);
    const qm::PDFArray& widths = *value->find("Widths")->array();
    // Four entries were written; the null is dropped, so 7 moves up to index 2.
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(*widths[0].number(), 250);
    EXPECT_EQ(*widths[1].number(), 333.5);
    EXPECT_EQ(*widths[2].number(), 7);
    const qm::PDFValue& descriptor = *value->find("FontDescriptor");
    EXPECT_EQ(*descriptor.find("Ascent")->number(), 891.5);
    EXPECT_EQ(*descriptor.find("Flag")->boolean(), true);
    EXPECT_EQ(*descriptor.find("Name")->string(), "T\u00E9xt");
    // A font program is kept as stored and decodes to its data.
    const qm::PDFEncodedStream* program = value->find("FontFile")->encodedData();
    ASSERT_TRUE(program);
    EXPECT_EQ(program->bytes, "414243>");
    // The stored text is hexadecimal: 41, 42 and 43 are A, B and C. The result stays well below
    // the limit of 100, so it is not marked incomplete.
    const auto decoded = PDFStreamData::decode(*program, 100);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bytes, "ABC");
    EXPECT_FALSE(decoded->incomplete);
    // Null values, non-ASCII keys and names are left out.
    EXPECT_FALSE(value->find("Skip"));
    EXPECT_FALSE(value->find("Bad"));
    // Type, FirstChar, Widths, Big, FontDescriptor and FontFile are left. The count is also what
    // shows that the entry with the non-ASCII key is gone.
    EXPECT_EQ(value->dictionary()->size(), 6u);
}

// Reaching a limit never fails the conversion as a whole in these cases; the part beyond it is
// left out and what was converted before stays.
TEST(PDFResourceConverterTest, StopsAtCyclesDepthAndBudgets) {
    {
        // A dictionary reaching itself through an array.
        const ObjectFixture fixture = objectFixture("<< /Self [1 0 R] /A 1 >>");
        const auto value = PDFResourceConverter().convert(fixture.object);
        ASSERT_TRUE(value);
        // The array itself is kept and only the reference back to object 1 is left out, which ends
        // the recursion.
        EXPECT_TRUE(value->find("Self")->array()->empty());
        EXPECT_EQ(*value->find("A")->number(), 1);
    }
    {
        // Shared objects that are not on the path are converted each time they occur.
        const ObjectFixture fixture = objectFixture("<< /A 4 0 R /B 4 0 R >>", {{4, "[1 2]"}});
        const auto value = PDFResourceConverter().convert(fixture.object);
        EXPECT_EQ(value->find("A")->array()->size(), 2u);
        EXPECT_EQ(value->find("B")->array()->size(), 2u);
    }
    {
        const ObjectFixture fixture = objectFixture("<< /A << /B << /C << /D 1 >> >> >> >>");
        PDFResourceConverter::Limits limits;
        // A is one level below the root and B two, so B is still made, but its entry C would be a
        // third level and is dropped.
        limits.maxDepth = 2;
        const auto value = PDFResourceConverter(limits).convert(fixture.object);
        const qm::PDFValue* b = value->find("A")->find("B");
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->dictionary()->empty());
    }
    {
        const ObjectFixture fixture = objectFixture("<< /A [1 2 3 4 5 6 7 8] >>");
        PDFResourceConverter::Limits limits;
        // The root dictionary and the array take two of the five nodes, which leaves three for the
        // numbers.
        limits.maxNodes = 5;
        const auto value = PDFResourceConverter(limits).convert(fixture.object);
        EXPECT_EQ(value->find("A")->array()->size(), 3u);
    }
    {
        const ObjectFixture fixture = objectFixture(
            "<< /F1 4 0 R /F2 5 0 R >>", {{4, qm::test::pdfStream("", std::string(600, 'a'))},
                                          {5, qm::test::pdfStream("", std::string(600, 'b'))}});
        PDFResourceConverter::Limits limits;
        // The first stream uses 600 bytes; the second would bring the total to 1200 and is left
        // out whole, not cut.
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
        ASSERT_TRUE(value->find("FontFile2"));
        EXPECT_EQ(value->find("FontFile2")->encodedData()->bytes.size(), 600u);
        EXPECT_FALSE(value->find("Other"));
    }
}

// Numbers, strings and containers of a value, written out for comparison.
std::string describe(const qm::PDFValue& value) {
    if (const double* number = value.number()) {
        // Seventeen significant digits tell any two doubles apart, and the longest such text, with
        // sign and exponent, fits the buffer.
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", *number);
        return text;
    }
    if (const std::string* string = value.string()) {
        return "(" + *string + ")";
    }
    if (const qm::PDFArray* array = value.array()) {
        std::string text = "[";
        for (const qm::PDFValue& item : *array) {
            // The space follows every item, the last one too, which is why the expected texts end
            // in " ]".
            text += describe(item) + " ";
        }
        return text + "]";
    }
    if (const qm::PDFDictionary* dictionary = value.dictionary()) {
        std::string text = "<<";
        for (const auto& [key, item] : *dictionary) {
            text += " /" + key + " " + describe(item);
        }
        return text + " >>";
    }
    // Booleans and encoded streams all become "?", so this text cannot show a difference between
    // two of them.
    return value.isNull() ? "null" : "?";
}

// Width arrays held in objects of their own are read from the file as far as the font needs
// them, without qpdf reading them whole: what lies past that point is never parsed (here it is
// damage, which qpdf would warn about). Arrays the file's bytes do not give plainly are left to
// qpdf, and the value is then the one qpdf gives.
TEST(PDFResourceConverterTest, ReadsWidthArraysOnlyAsFarAsTheFontNeeds) {
    struct Case {
        const char* name;
        std::string font;
        std::string array;  // object 4
        // Empty: the value qpdf gives whole.
        std::string expected;
    };
    // Stray closing marks and a string that never ends: harmless as long as reading stops before
    // them.
    const std::string damage = " 8 9 ) >> (";
    // Codes 32 to 34 need 34 - 32 + 1 = 3 values. The null does not count as one, so reading goes
    // on to 7. In the case with a reference just past the values, 100 and 5 look like the two
    // values needed, and only the "0 R" after them shows that 5 begins a reference.
    const std::vector<Case> cases = {
        {"codes 32 to 34 take three values", "/FirstChar 32 /LastChar 34 /Widths 4 0 R",
         "[250 333.5 null 7" + damage, "<< /FirstChar 32 /LastChar 34 /Widths [250 333.5 7 ] >>"},
        {"a real is kept in single precision", "/FirstChar 0 /LastChar 1 /Widths 4 0 R",
         "[0.1 +2" + damage, "<< /FirstChar 0 /LastChar 1 /Widths [0.10000000149011612 2 ] >>"},
        {"a short array is read whole", "/FirstChar 0 /LastChar 9 /Widths 4 0 R", "[1 2 3]", ""},
        {"without LastChar up to the cap", "/FirstChar 5 /Widths 4 0 R", "[1 2 3]", ""},
        {"composite widths with nested arrays", "/W 4 0 R /W2 4 0 R",
         "[1 [500 600] 10 20 700 30 [[1]]]", ""},
        {"a reference among the values", "/FirstChar 0 /LastChar 3 /Widths 4 0 R",
         "[100 5 0 R 7 8]", ""},
        {"a reference just past the values needed", "/FirstChar 0 /LastChar 1 /Widths 4 0 R",
         "[100 5 0 R 7]", ""},
        {"a name among the values", "/FirstChar 0 /LastChar 1 /Widths 4 0 R", "[100 /Foo]", ""},
        {"no array", "/FirstChar 0 /LastChar 1 /Widths 4 0 R", "<< /A 1 >>", ""},
        {"an array inside the font", "/FirstChar 0 /LastChar 1 /Widths [1 2 3]", "null", ""},
    };
    for (const Case& c : cases) {
        // Object 5 is the target of the references inside some of the arrays.
        const ObjectFixture fixture =
            objectFixture("<< " + c.font + " >>", {{4, c.array}, {5, "300"}});
        ASSERT_TRUE(fixture.document) << c.name;
        // Passing the document's provider is what lets this converter read the array from the
        // file; the default-constructed ones below go through qpdf.
        const PDFResourceConverter fromFile(std::make_shared<qm::PDFFontTableBudget>(), nullptr,
                                            fixture.document->provider());
        const auto value = fromFile.convert(fixture.object);
        ASSERT_TRUE(value) << c.name;
        if (!c.expected.empty()) {
            EXPECT_EQ(describe(*value), c.expected) << c.name;
            // Must come before the conversion through qpdf below, which adds warnings to the same
            // document.
            EXPECT_FALSE(fixture.document->qpdf().anyWarnings()) << c.name;
            // qpdf reading the array itself meets the damage.
            const auto whole = PDFResourceConverter().convert(fixture.object);
            EXPECT_TRUE(fixture.document->qpdf().anyWarnings()) << c.name;
            EXPECT_NE(describe(*whole), c.expected) << c.name;
        } else {
            // A second copy of the file, so that objects already loaded for the first conversion
            // cannot influence the value it is compared with.
            const ObjectFixture again =
                objectFixture("<< " + c.font + " >>", {{4, c.array}, {5, "300"}});
            const auto whole = PDFResourceConverter().convert(again.object);
            ASSERT_TRUE(whole) << c.name;
            EXPECT_EQ(describe(*value), describe(*whole)) << c.name;
        }
    }
}

TEST(PDFResourceConverterTest, ConvertsEachFontOncePerRun) {
    auto opened = qm::PdfDocument::open(qm::test::memoryProvider(qm::test::buildPageFixture(
        qm::test::PageFixture("BT /F1 10 Tf 0 0 Td (A) Tj ET /Fm1 Do"))));
    ASSERT_TRUE(opened.document);
    // Shared by both parsers of the loop; a converter made inside it would start again with
    // nothing converted.
    const auto converter = std::make_shared<PDFResourceConverter>();
    for (int run = 0; run < 2; ++run) {
        PDFParser parser(converter);
        ASSERT_TRUE(parser.parsePageForPageRef(opened.document->page(1), 1, PDFParseTargetText));
        EXPECT_EQ((*parser.parseResult()->texts())[0]->string(), u"A");
        // The second parser also gets all four fonts, although by then none is converted anew.
        EXPECT_EQ(parser.fontDic().size(), 4u);
    }
    // Four fonts on the page and in the form, each converted once for both pages.
    EXPECT_EQ(converter->fontConversions(), 4u);
}

}  // namespace
