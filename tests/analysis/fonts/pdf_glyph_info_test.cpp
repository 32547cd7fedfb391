/*
 * Builds font dictionaries in memory, turns them into glyph info objects and checks the widths,
 * ascents, descents and glyph numbers these report. Small builders assemble simple and composite
 * fonts, which go either straight to the factory or through PDFFontInfo, and a test then sets
 * size, direction or character mapping before it asks for a measure. Expected values are mostly
 * glyph space numbers, thousandths of the font size, scaled by hand. Tests that need an installed
 * face compare against FreeType or the face itself, and skip where there is none.
 */
#include "analysis/fonts/pdf_glyph_info.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/fonts/pdf_afm_glyph_info.h"
#include "analysis/fonts/pdf_embedded_glyph_info.h"
#include "analysis/fonts/pdf_font_info.h"
#include "analysis/fonts/pdf_glyph_info_factory.h"
#include "analysis/fonts/pdf_system_font.h"

namespace qm {
namespace {

// None stands for a null pointer, which is the factory's answer for a font it makes no glyph info
// for. Plain is a non-null object of neither derived class.
enum class Kind { None, Plain, Embedded, AFM };

Kind kindOf(const PDFGlyphInfo* info) {
    if (info == nullptr) {
        return Kind::None;
    }
    if (dynamic_cast<const PDFEmbeddedGlyphInfo*>(info) != nullptr) {
        return Kind::Embedded;
    }
    if (dynamic_cast<const PDFAFMGlyphInfo*>(info) != nullptr) {
        return Kind::AFM;
    }
    // This is what remains once both casts have failed, so an object of another subclass would be
    // reported as Plain as well.
    return Kind::Plain;
}

// The dictionary is moved into shared ownership, so the glyph info can outlive the caller's value.
// The result may be null, and tests that go on to measure rely on rows where it is not.
std::unique_ptr<PDFGlyphInfo> make(PDFValue font) {
    return PDFGlyphInfoFactory::createGlyphInfoWithFontResource(
        std::make_shared<const PDFValue>(std::move(font)));
}

// The FontFile2 key is what makes the factory choose the embedded class. The widths expected of
// such fonts come from the dictionary or from defaults, since an embedded font does not turn to
// the system face.
PDFValue embeddedDescriptor(PDFDictionary extras = {}) {
    extras.emplace("FontFile2", PDFStreamBytes{"\x00\x01"});
    return extras;
}

PDFValue simpleFont(PDFValue descriptor, PDFDictionary extras = {}) {
    extras.emplace("Subtype", "TrueType");
    extras.emplace("FontDescriptor", std::move(descriptor));
    return extras;
}

// The descriptor and the extras (W, DW, DW2, CIDToGIDMap) go into the descendant font and not into
// the Type0 dictionary around it, so whoever reads them has to go through DescendantFonts first.
PDFValue cidFont(PDFValue descriptor, PDFDictionary descendantExtras = {},
                 std::string encoding = "Identity-H") {
    descendantExtras.emplace("Subtype", "CIDFontType2");
    descendantExtras.emplace("FontDescriptor", std::move(descriptor));
    descendantExtras.emplace("CIDSystemInfo",
                             PDFDictionary{{"Registry", "Adobe"}, {"Ordering", "Japan1"}});
    return PDFDictionary{{"Subtype", "Type0"},
                         {"Encoding", std::move(encoding)},
                         {"DescendantFonts", PDFArray{std::move(descendantExtras)}}};
}

// The code word of a two-byte code: first byte low.
std::uint16_t codeWord(std::uint16_t cid) {
    // Swapping is its own inverse: CID 258 is 0x0102 and becomes 0x0201, and the same call turns
    // that back. The shift is done in int, so the cast is needed to drop the bits above the
    // sixteenth.
    return static_cast<std::uint16_t>((cid << 8) | (cid >> 8));
}

TEST(PDFGlyphInfoFactoryTest, ChoosesTheClassByDescriptorAndName) {
    struct Row {
        const char* what;
        PDFValue font;
        Kind kind;
    };
    // The first six rows have a descriptor dictionary and turn on whether it holds FontFile or
    // FontFile2; FontFile3 does not count and gives Plain. The other rows have none, so BaseFont
    // decides by exact match: a subset prefix or a different case is enough to get null.
    const std::vector<Row> rows = {
        {"FontFile", simpleFont(PDFDictionary{{"FontFile", PDFStreamBytes{"x"}}}), Kind::Embedded},
        {"FontFile2", simpleFont(embeddedDescriptor()), Kind::Embedded},
        {"FontFile3", simpleFont(PDFDictionary{{"FontFile3", PDFStreamBytes{"x"}}}), Kind::Plain},
        {"no program", simpleFont(PDFDictionary{{"Ascent", 800}}), Kind::Plain},
        {"descendant FontFile2", cidFont(embeddedDescriptor()), Kind::Embedded},
        {"descendant without program", cidFont(PDFDictionary{}), Kind::Plain},
        {"standard name", PDFDictionary{{"BaseFont", "Helvetica"}}, Kind::AFM},
        {"last standard name", PDFDictionary{{"BaseFont", "ZapfDingbats"}}, Kind::AFM},
        {"other name", PDFDictionary{{"BaseFont", "Arial"}}, Kind::None},
        {"subset prefix", PDFDictionary{{"BaseFont", "ABCDEF+Helvetica"}}, Kind::None},
        {"case differs", PDFDictionary{{"BaseFont", "helvetica"}}, Kind::None},
        {"no name", PDFDictionary{{"Subtype", "Type1"}}, Kind::None},
        {"descriptor of the wrong kind", PDFDictionary{{"FontDescriptor", 3}}, Kind::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The temporary owner returned by make() lives until the end of the whole expression, so
        // the raw pointer is still valid while kindOf() looks at it.
        EXPECT_EQ(kindOf(make(row.font).get()), row.kind);
    }
}

TEST(PDFGlyphInfoTest, SimpleFontWidthsFromWidthsArray) {
    struct Row {
        const char* what;
        PDFDictionary descriptorExtras;
        std::uint16_t code;
        double expected;  // at size 10
    };
    // Code 32 takes the first entry, 250, and 250 / 1000 * 10 is 2.5. Code 34 is within LastChar
    // but has no entry, so it gets the default of 1 glyph space unit, 0.01 at this size, unless
    // MissingWidth supplies 500 and makes it 5.0.
    const std::vector<Row> rows = {
        {"first", {}, 32, 2.5},
        {"second", {}, 33, 3.0},
        {"in the range, past the array", {}, 34, 0.01},
        {"past LastChar", {}, 35, 0.01},
        {"below FirstChar", {}, 31, 0.01},
        {"MissingWidth fills the gaps", {{"MissingWidth", 500}}, 34, 5.0},
        {"MissingWidth leaves listed codes", {{"MissingWidth", 500}}, 33, 3.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto info =
            make(simpleFont(embeddedDescriptor(row.descriptorExtras),
                            {{"FirstChar", 32}, {"LastChar", 34}, {"Widths", PDFArray{250, 300}}}));
        // A fatal check, because the lines below dereference the pointer.
        ASSERT_NE(info, nullptr);
        info->setFontSize(10);
        EXPECT_NEAR(info->width(row.code), row.expected, 1e-5);
    }
    // Widths beyond LastChar are ignored.
    const auto info = make(
        simpleFont(embeddedDescriptor(),
                   {{"FirstChar", 32}, {"LastChar", 33}, {"Widths", PDFArray{250, 300, 400}}}));
    // No size has been set on this object, and it measures as if at size 1. Taking the third entry
    // would give 0.4 instead of the default 0.001.
    EXPECT_NEAR(info->width(34), 0.001, 1e-12);
}

TEST(PDFGlyphInfoTest, MissingWidthComesBeforeTheSystemFont) {
    // Widths is empty although code 65 lies between FirstChar and LastChar, so the code counts as
    // unlisted and a fallback has to answer.
    const auto info =
        make(simpleFont(PDFDictionary{{"MissingWidth", 321}},
                        {{"FirstChar", 65}, {"LastChar", 65}, {"Widths", PDFArray{}}}));
    // The class matters here: an embedded font would keep the system face out anyway, and the
    // order of the two fallbacks would go untested.
    ASSERT_EQ(kindOf(info.get()), Kind::Plain);
    // The mapping gives 'A' a character that a system face could measure. Getting 321 / 1000 at
    // size 1 shows that MissingWidth was asked before it.
    info->setCharacterMapping([](std::uint16_t code) { return static_cast<char32_t>(code); });
    EXPECT_NEAR(info->width('A'), 0.321, 1e-9);
}

TEST(PDFGlyphInfoTest, CompositeWidthsFromBothFormsOfW) {
    struct Row {
        const char* what;
        PDFArray w;
        std::uint16_t cid;
        double expected;  // glyph space; DW is 1000
    };
    // W mixes two forms: a start CID with an array of consecutive widths, and a first CID, last
    // CID and one width for all between. In the shared sample CIDs 1 and 2 get 500 and 600, 10 to
    // 12 get 700, and the rest fall to 1000. A start of -2 with three widths puts the third on CID
    // 0. In the last row the pair 1, "x" is dropped and reading resumes at 4, 4, 555.
    const std::vector<Row> rows = {
        {"array form first", PDFArray{1, PDFArray{500, 600}, 10, 12, 700}, 1, 500},
        {"array form second", PDFArray{1, PDFArray{500, 600}, 10, 12, 700}, 2, 600},
        {"past the array", PDFArray{1, PDFArray{500, 600}, 10, 12, 700}, 3, 1000},
        {"range start", PDFArray{1, PDFArray{500, 600}, 10, 12, 700}, 10, 700},
        {"range end", PDFArray{1, PDFArray{500, 600}, 10, 12, 700}, 12, 700},
        {"past the range", PDFArray{1, PDFArray{500, 600}, 10, 12, 700}, 13, 1000},
        {"incomplete range", PDFArray{5, 9}, 5, 1000},
        {"lone trailing number", PDFArray{5, 9, 700, 20}, 9, 700},
        {"lone trailing number ignored", PDFArray{5, 9, 700, 20}, 20, 1000},
        {"later entry wins", PDFArray{5, 9, 700, 7, PDFArray{100}}, 7, 100},
        {"reversed range", PDFArray{9, 5, 700}, 7, 1000},
        {"two-byte cid", PDFArray{258, PDFArray{444}}, 258, 444},
        {"negative start", PDFArray{-2, PDFArray{1, 2, 3}}, 0, 3},
        {"huge range is capped", PDFArray{65530, 4294967295.0, 250}, 65535, 250},
        {"pair of wrong kind skipped", PDFArray{1, "x", 4, 4, 555}, 4, 555},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto info = make(cidFont(embeddedDescriptor(), {{"W", row.w}}));
        ASSERT_NE(info, nullptr);
        // An object taken straight from the factory is told here that its codes are CIDs. The
        // tests that go through PDFFontInfo do not make this call.
        info->setIsCIDFont(true);
        info->setFontSize(10);
        // Dividing by 100 is the scaling by 1000 combined with the font size of 10, so 444 becomes
        // 4.44.
        EXPECT_NEAR(info->width(codeWord(row.cid)), row.expected / 100.0, 1e-5);
    }
}

TEST(PDFGlyphInfoTest, DefaultsForCodesNoMapLists) {
    struct Row {
        const char* what;
        PDFDictionary descendantExtras;
        bool vertical;
        double expected;  // at size 12
    };
    // Horizontally the default is DW or 1000. A fraction is cut, so 500.9 gives 6.0 and not
    // 6.0108, and a value too large for 32 bits stops at the largest one. Vertically the second
    // number of DW2 is the advance, -900 / 1000 * 12 = -10.8; an array too short to have it leaves
    // -1000.
    const std::vector<Row> rows = {
        {"horizontal, no DW", {}, false, 12.0},
        {"horizontal, DW", {{"DW", 500}}, false, 6.0},
        {"horizontal, fractional DW cut", {{"DW", 500.9}}, false, 6.0},
        {"horizontal, saturating DW",
         {{"DW", 1e300}},
         false,
         std::numeric_limits<std::int32_t>::max() / 1000.0 * 12},
        {"vertical, no DW2", {}, true, -12.0},
        {"vertical, DW2", {{"DW2", PDFArray{880, -900}}}, true, -10.8},
        {"vertical, short DW2", {{"DW2", PDFArray{880}}}, true, -12.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto info = make(cidFont(embeddedDescriptor(), row.descendantExtras));
        info->setIsCIDFont(true);
        info->setIsVertical(row.vertical);
        info->setFontSize(12);
        // CID 77 is in no width map of any row, so only the defaults can answer.
        EXPECT_NEAR(info->width(codeWord(77)), row.expected, 1e-6);
    }
}

TEST(PDFGlyphInfoTest, AscentAndDescent) {
    struct Row {
        const char* what;
        bool embedded;
        PDFDictionary descriptor;
        bool vertical;
        double ascent;
        double descent;  // at size 12
    };
    // The halves are there to tell the classes apart: the plain one cuts toward zero to 880 and
    // -120, the embedded one keeps 880.5 and -120.5.
    const PDFDictionary values{{"Ascent", 880.5}, {"Descent", -120.5}};
    // Without values the horizontal defaults are 750 and -250, which at size 12 give 9 and -3, and
    // the vertical ones 500 and -500, which give 6 and -6. A plain font uses the vertical defaults
    // even if the descriptor has values; an embedded one uses them only when it has none.
    const std::vector<Row> rows = {
        {"no values", false, {}, false, 9.0, -3.0},
        {"whole values", false, values, false, 880 * 0.012, -120 * 0.012},
        {"vertical ignores the descriptor", false, values, true, 6.0, -6.0},
        {"embedded keeps fractions", true, values, false, 880.5 * 0.012, -120.5 * 0.012},
        {"embedded vertical keeps values", true, values, true, 880.5 * 0.012, -120.5 * 0.012},
        {"embedded without values", true, {}, true, 6.0, -6.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Both branches have to yield the same type, hence the explicit PDFValue around the bare
        // dictionary.
        const auto info = make(simpleFont(row.embedded ? embeddedDescriptor(row.descriptor)
                                                       : PDFValue(row.descriptor)));
        info->setIsVertical(row.vertical);
        info->setFontSize(12);
        EXPECT_NEAR(info->ascent(), row.ascent, 1e-9);
        EXPECT_NEAR(info->descent(), row.descent, 1e-9);
    }
    const auto info = make(simpleFont(PDFDictionary{}));
    info->setFontSize(12);
    // The same scaling applied to a bare number, with its sign kept: -250 / 1000 * 12 = -3.
    EXPECT_DOUBLE_EQ(info->convertGlyphSpaceNumber(-250), -3.0);
}

TEST(PDFGlyphInfoTest, CIDToGIDMapIsReadAsBinary) {
    // The explicit length of 6 keeps the zero bytes; a string built from the literal alone would
    // end at the first one. Each CID owns two bytes, high byte first, so CID 1 reads 00 05 and CID
    // 2 reads 01 07.
    const auto mapped = make(
        cidFont(PDFDictionary{},
                {{"CIDToGIDMap", PDFStreamBytes{std::string("\x00\x00\x00\x05\x01\x07", 6)}}}));
    EXPECT_EQ(mapped->glyph(codeWord(1)), 5);
    EXPECT_EQ(mapped->glyph(codeWord(2)), 0x0107);
    // CID 3 would start at offset 6, just past the stream, and gets glyph 0 instead of a read
    // beyond the end.
    EXPECT_EQ(mapped->glyph(codeWord(3)), 0);
    const auto identity = make(cidFont(PDFDictionary{}, {{"CIDToGIDMap", "Identity"}}));
    // With Identity the glyph number is the CID itself. The code word 0x0201 is CID 0x0102, so
    // only the byte swap shows in the result.
    EXPECT_EQ(identity->glyph(0x0201), 0x0102);
}

TEST(PDFAFMGlyphInfoTest, WidthsGoThroughTheFontsEncoding) {
    struct Row {
        const char* what;
        PDFDictionary font;
        std::uint16_t code;
        double expected;  // glyph space
    };
    // Without an Encoding a code is looked up as the font's own, where 0xE1 is AE; under
    // WinAnsiEncoding the same glyph sits at 0xC6. Differences counts upward from its number, so
    // after 65 the second name, period, belongs to 66, and codes it leaves out, such as 0xE1, keep
    // their former meaning. A name the font lacks measures 0 and not some default. Symbol
    // disregards WinAnsiEncoding altogether.
    const std::vector<Row> rows = {
        {"own codes", {{"BaseFont", "Helvetica"}}, 65, 667},
        {"own codes, high byte", {{"BaseFont", "Helvetica"}}, 0xE1, 1000},  // AE
        {"winansi e acute",
         {{"BaseFont", "Helvetica"}, {"Encoding", "WinAnsiEncoding"}},
         0xE9,
         556},
        {"winansi AE", {{"BaseFont", "Helvetica"}, {"Encoding", "WinAnsiEncoding"}}, 0xC6, 1000},
        {"winansi OE", {{"BaseFont", "Helvetica"}, {"Encoding", "WinAnsiEncoding"}}, 0x8C, 1000},
        {"winansi letter",
         {{"BaseFont", "Times-Roman"}, {"Encoding", "WinAnsiEncoding"}},
         'W',
         944},
        {"macroman e acute",
         {{"BaseFont", "Helvetica"}, {"Encoding", "MacRomanEncoding"}},
         0x8E,
         556},
        {"differences by name",
         {{"BaseFont", "Helvetica"},
          {"Encoding", PDFDictionary{{"BaseEncoding", "WinAnsiEncoding"},
                                     {"Differences", PDFArray{65, "eacute", "period"}}}}},
         65,
         556},
        {"differences second name",
         {{"BaseFont", "Helvetica"},
          {"Encoding", PDFDictionary{{"Differences", PDFArray{65, "eacute", "period"}}}}},
         66,
         278},
        {"differences over own codes",
         {{"BaseFont", "Helvetica"},
          {"Encoding", PDFDictionary{{"Differences", PDFArray{65, "eacute"}}}}},
         0xE1,
         1000},
        {"name the font lacks",
         {{"BaseFont", "Helvetica"},
          {"Encoding", PDFDictionary{{"Differences", PDFArray{65, "uni3042"}}}}},
         65,
         0},
        {"symbolic font keeps its codes",
         {{"BaseFont", "Symbol"}, {"Encoding", "WinAnsiEncoding"}},
         0x61,
         631},  // alpha
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto info = make(row.font);
        // Fatal because a null or another class would make the width check below crash or measure
        // something else.
        ASSERT_EQ(kindOf(info.get()), Kind::AFM);
        info->setFontSize(10);
        EXPECT_NEAR(info->width(row.code), row.expected / 100.0, 1e-9);
    }
}

TEST(PDFAFMGlyphInfoTest, AscentDescentAndMissingFile) {
    const auto helvetica = make(PDFDictionary{{"BaseFont", "Helvetica"}});
    helvetica->setFontSize(10);
    // The metrics give 718 and -207 for this font, scaled by 10 / 1000.
    EXPECT_NEAR(helvetica->ascent(), 7.18, 1e-9);
    EXPECT_NEAR(helvetica->descent(), -2.07, 1e-9);
    // Vertical writing leaves the advance of these fonts as it is: code 65 still measures 667
    // thousandths and does not turn negative as it would in a composite font.
    helvetica->setIsVertical(true);
    EXPECT_NEAR(helvetica->width(65), 6.67, 1e-9);

    // Built directly and not through make(), because only the constructor lets the test choose the
    // folder where the metrics are looked for.
    const PDFAFMGlyphInfo missing(
        std::make_shared<const PDFValue>(PDFDictionary{{"BaseFont", "Courier"}}),
        std::filesystem::path(QM_SOURCE_RESOURCES_DIR) / "no-such-folder");
    // A metrics file that cannot be found does not make construction fail. It leaves metric()
    // null, and from then on widths are 0 while ascent and descent fall back to 750 and -250.
    EXPECT_EQ(missing.metric(), nullptr);
    const_cast<PDFAFMGlyphInfo&>(missing).setFontSize(10);
    EXPECT_EQ(missing.width(65), 0.0);
    EXPECT_NEAR(missing.ascent(), 7.5, 1e-9);
    EXPECT_NEAR(missing.descent(), -2.5, 1e-9);
}

// A composite font's CIDs that W leaves out advance by DW, as the page draws them, even where a
// system face would measure the character otherwise.
TEST(PDFGlyphInfoTest, CompositeFontMeasuresUnlistedCidsByItsDefaultWidth) {
    struct Row {
        const char* what;
        PDFDictionary descendant;
        std::string encoding;
        std::uint16_t cid;
        double expected;  // at size 10
    };
    // Only CIDs 100 and 264 are listed. The unlisted rows use 34 and 0x20E, which must not pick up
    // either width.
    const PDFArray w{100, PDFArray{432}, 264, PDFArray{500}};
    // DW 900 gives 9.0 at size 10, and 1000 stands in when it is absent. In vertical writing DW
    // has no say: the advance is -1000, the second number of DW2, or for a CID listed in W2 the
    // first number of its triple, here -800.
    const std::vector<Row> rows = {
        {"A, unlisted, DW", {{"W", w}, {"DW", 900}}, "Identity-H", 34, 9.0},
        {"あ, unlisted, DW", {{"W", w}, {"DW", 900}}, "Identity-H", 0x20E, 9.0},
        {"listed", {{"W", w}, {"DW", 900}}, "Identity-H", 100, 4.32},
        {"no DW", {{"W", w}}, "Identity-H", 34, 10.0},
        {"vertical, no DW2", {{"W", w}}, "Identity-V", 34, -10.0},
        {"vertical, DW2", {{"DW2", PDFArray{880, -900}}}, "Identity-V", 34, -9.0},
        {"vertical, W2", {{"W2", PDFArray{34, PDFArray{-800, 250, 880}}}}, "Identity-V", 34, -8.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Direction and CID handling are not set by hand here, so the negative widths of the
        // Identity-V rows show that PDFFontInfo derives them from the encoding. The info pointer
        // is used only while font is in scope.
        const PDFFontInfo font(cidFont(PDFDictionary{}, row.descendant, row.encoding));
        PDFGlyphInfo* info = font.glyphInfo();
        ASSERT_EQ(kindOf(info), Kind::Plain);
        info->setFontSize(10);
        EXPECT_NEAR(info->width(codeWord(row.cid)), row.expected, 1e-6);
    }
    // Shift_JIS codes are looked up by their CID (264: "A" of 90ms-RKSJ-H).
    const auto a = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("AB"), 2);
    // The same widths as above, but reached through an encoding whose codes are not CIDs
    // themselves.
    const PDFFontInfo sjis(cidFont(PDFDictionary{}, {{"W", w}, {"DW", 900}}, "90ms-RKSJ-H"));
    sjis.glyphInfo()->setFontSize(10);
    // Each call gets a span of a single byte, first "A" and then "B".
    const auto sjisA = sjis.decodeCode(a.first(1));
    const auto sjisB = sjis.decodeCode(a.subspan(1));
    EXPECT_EQ(sjisA.codeWord, codeWord(264));
    // "A" arrives as CID 264, which W lists with 500, hence 5.0. "B" is not listed and takes DW,
    // 900. Looking up the raw byte 0x41 would have given 9.0 for both.
    EXPECT_NEAR(sjis.glyphInfo()->width(sjisA.codeWord), 5.0, 1e-6);
    EXPECT_NEAR(sjis.glyphInfo()->width(sjisB.codeWord), 9.0, 1e-6);
}

// A non-embedded simple font measures the codes its dictionary leaves out with the system font,
// found by the character's Unicode value.
TEST(PDFSystemFontTest, NonEmbeddedSimpleFontUsesTheSystemFace) {
    const auto face = PDFSystemFont::shared();
    if (!face) {
        GTEST_SKIP() << "no Japanese face installed (fonts-noto-cjk)";
    }
    const auto a = face->advance(U'A');
    const auto hiragana = face->advance(U'\u3042');
    ASSERT_TRUE(a && hiragana);
    ASSERT_GT(*a, 0);
    // An 'A' exactly as wide as the em could not be told from a default width of 1000, so the test
    // insists on a face where the two differ.
    ASSERT_NE(*a, 1000);

    const auto info = make(simpleFont(
        PDFDictionary{}, {{"FirstChar", 100}, {"LastChar", 100}, {"Widths", PDFArray{432}}}));
    ASSERT_EQ(kindOf(info.get()), Kind::Plain);
    // Code 'B' is mapped to a hiragana character, so its width shows that the mapped character is
    // measured and not the code. Code 0 maps to U+0000, which counts as having no character.
    info->setCharacterMapping(
        [](std::uint16_t code) { return code == 'B' ? U'\u3042' : static_cast<char32_t>(code); });
    info->setFontSize(10);
    // The expected advance is narrowed to float before scaling, to match the precision of the
    // width it is compared with.
    EXPECT_NEAR(info->width('A'), static_cast<float>(*a) / 100.0, 1e-6);
    EXPECT_NEAR(info->width('B'), static_cast<float>(*hiragana) / 100.0, 1e-6);
    EXPECT_NEAR(info->width(100), 4.32, 1e-6);  // Widths wins
    // A code without a character falls to the default width, a thousandth of the size.
    EXPECT_NEAR(info->width(0), 0.01, 1e-6);

    // An embedded program keeps the system font out.
    const auto embedded = make(simpleFont(embeddedDescriptor()));
    embedded->setCharacterMapping([](std::uint16_t code) { return static_cast<char32_t>(code); });
    embedded->setFontSize(10);
    // The mapping does give 'A' a character, yet the width stays at a thousandth of the size.
    EXPECT_NEAR(embedded->width('A'), 0.01, 1e-6);
}

// A face read again with FreeType on its own, measuring each glyph loaded in full: the slow
// path the system font's advances must agree with.
class LoadedFace {
  public:
    // A failure at either step leaves the face null, and advance() then answers nothing for every
    // character; the constructor itself reports no error.
    explicit LoadedFace(const PDFSystemFont& font) {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
        } else if (FT_New_Face(library_, font.path().c_str(), font.index(), &face_) != 0) {
            face_ = nullptr;
        }
    }
    ~LoadedFace() {
        // The face has to go before the library, because FT_Done_FreeType also destroys the faces
        // that still belong to it.
        if (face_ != nullptr) {
            FT_Done_Face(face_);
        }
        if (library_ != nullptr) {
            FT_Done_FreeType(library_);
        }
    }
    // A copy would hold the same two handles, and both destructors would release them.
    LoadedFace(const LoadedFace&) = delete;
    LoadedFace& operator=(const LoadedFace&) = delete;

    std::optional<double> advance(char32_t character) const {
        if (face_ == nullptr) {
            return std::nullopt;
        }
        // FreeType answers 0 for a character the face does not have, and glyph 0 is the
        // missing-glyph shape, whose advance must not be taken for a real one.
        const FT_UInt glyph = FT_Get_Char_Index(face_, character);
        if (glyph == 0 || FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
            return std::nullopt;
        }
        // FT_LOAD_NO_SCALE leaves the advance in font units, so it is brought to thousandths of
        // the em here: 1024 units in a face of 2048 per em give 500.
        return static_cast<double>(face_->glyph->advance.x) * 1000.0 / face_->units_per_EM;
    }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Advances come from the metrics tables and are remembered; they must equal the advance of
// the glyph loaded in full, for the CFF outlines of the Japanese face and for TrueType ones.
TEST(PDFSystemFontTest, QuickAdvancesEqualLoadedGlyphs) {
    std::vector<std::pair<std::string, std::shared_ptr<const PDFSystemFont>>> faces;
    if (auto shared = PDFSystemFont::shared()) {
        faces.emplace_back("shared", std::move(shared));
    }
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"}) {
        // Only files that exist are added, so a null face further down means that opening failed
        // and not that the font is absent.
        if (std::filesystem::exists(path)) {
            faces.emplace_back(path, PDFSystemFont::open(path, 0));
        }
    }
    if (faces.empty()) {
        GTEST_SKIP() << "no face installed";
    }
    const std::pair<char32_t, char32_t> ranges[] = {
        {0x20, 0x17F},       // Latin, with characters a face lacks
        {0x3000, 0x30FF},    // punctuation, kana
        {0x4E00, 0x4FFF},    // ideographs
        {0xFF00, 0xFFEF},    // full and half width forms
        {0x20000, 0x2003F},  // beyond the Basic Multilingual Plane
    };
    for (const auto& [name, face] : faces) {
        SCOPED_TRACE(name);
        ASSERT_NE(face, nullptr);
        const LoadedFace reference(*face);
        int measured = 0;
        // The second pass asks for the same characters again, so that its answers come from what
        // the face remembered in the first.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [first, last] : ranges) {
                for (char32_t c = first; c <= last; ++c) {
                    const auto loaded = reference.advance(c);
                    // Two optionals are compared: a character the face lacks must be empty on both
                    // sides, and the advances must be exactly equal, not merely close.
                    ASSERT_EQ(face->advance(c), loaded) << static_cast<int>(c) << " pass " << pass;
                    measured += loaded ? 1 : 0;
                }
            }
        }
        // Characters found are counted in both passes, so more than 200 means at least 101
        // different ones. Without this a face that finds nothing would agree with an equally empty
        // reference.
        EXPECT_GT(measured, 200);
    }
}

// The advances a glyph info remembers per code stay right when its settings change later.
TEST(PDFSystemFontTest, RememberedWidthsFollowLaterSettings) {
    const auto face = PDFSystemFont::shared();
    if (!face) {
        GTEST_SKIP() << "no Japanese face installed (fonts-noto-cjk)";
    }
    const auto info = make(simpleFont(
        PDFDictionary{}, {{"FirstChar", 100}, {"LastChar", 100}, {"Widths", PDFArray{432}}}));
    ASSERT_EQ(kindOf(info.get()), Kind::Plain);
    info->setCharacterMapping([](std::uint16_t code) {
        return code == 'B' ? U'\u3042' : code == 0 ? U'\0' : static_cast<char32_t>(code);
    });
    // The expected advances are read by FreeType separately, so a wrong value remembered by the
    // system font cannot slip into both sides.
    const LoadedFace reference(*face);
    const auto a = reference.advance(U'A');
    const auto hiragana = reference.advance(U'\u3042');
    ASSERT_TRUE(a && hiragana);
    struct Row {
        const char* what;
        std::uint16_t code;
        double thousandths;
    };
    // One row for each source of a width: the Widths array, the system face for two characters,
    // and the default of 1 for a code without a character.
    const Row rows[] = {
        {"listed", 100, 432},
        {"system A", 'A', static_cast<float>(*a)},
        {"system hiragana", 'B', static_cast<float>(*hiragana)},
        {"no character", 0, 1},
    };
    // Sets the size and then measures every row, so each call finds whatever the calls before it
    // left remembered.
    const auto check = [&](double size, const char* step) {
        info->setFontSize(size);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(step) + ": " + row.what);
            EXPECT_DOUBLE_EQ(info->width(row.code), row.thousandths / 1000.0 * size);
        }
    };
    check(10, "first");
    check(10, "again");
    // A remembered width must not carry the old size with it: the listed 432 has to become 3.024
    // at size 7 and 4.32 again at size 10. The last call also leaves the size at 10, which the
    // checks below count on.
    check(7, "new size");
    check(10, "first size again");

    info->setSystemFont(nullptr);
    // With the face taken away, the advance remembered for 'A' must be gone too, leaving the
    // default of a thousandth of the size.
    EXPECT_DOUBLE_EQ(info->width('A'), 0.01);
    // Another face measures anew.
    for (const char* path : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        std::shared_ptr<const PDFSystemFont> other =
            std::filesystem::exists(path) ? PDFSystemFont::open(path, 0) : nullptr;
        const auto otherA = other ? LoadedFace(*other).advance(U'A') : std::nullopt;
        // A face whose 'A' is as wide as the first one's could not show that anything was measured
        // again, so it is passed over.
        if (otherA && static_cast<float>(*otherA) != static_cast<float>(*a)) {
            info->setSystemFont(other);
            EXPECT_DOUBLE_EQ(info->width('A'), static_cast<float>(*otherA) / 100.0);
            break;
        }
    }
    info->setSystemFont(face);
    EXPECT_DOUBLE_EQ(info->width('A'), static_cast<float>(*a) / 100.0);
    // From here every code means the hiragana character. The code 'A' was measured just before, so
    // its width must be dropped when the mapping changes.
    info->setCharacterMapping([](std::uint16_t) { return U'\u3042'; });
    EXPECT_DOUBLE_EQ(info->width('A'), static_cast<float>(*hiragana) / 100.0);
}

TEST(PDFSystemFontTest, WithoutAJapaneseFaceTheDefaultsApply) {
    const PDFFontInfo font(cidFont(PDFDictionary{}, {{"DW", 900}}));
    PDFGlyphInfo* info = font.glyphInfo();
    ASSERT_EQ(kindOf(info), Kind::Plain);
    // Removing the face by hand gives the state of a machine without one, whatever is installed
    // where the test runs.
    info->setSystemFont(nullptr);
    info->setFontSize(10);
    EXPECT_NEAR(info->width(codeWord(34)), 9.0, 1e-9);
    info->setIsVertical(true);
    // DW applies to horizontal writing only. With no DW2 the vertical advance is -1000, so the 900
    // has no part in this result.
    EXPECT_NEAR(info->width(codeWord(34)), -10.0, 1e-9);
}

TEST(PDFSystemFontTest, LookupsFromSeveralThreads) {
    const auto face = PDFSystemFont::shared();
    if (!face) {
        GTEST_SKIP() << "no Japanese face installed (fonts-noto-cjk)";
    }
    // Latin characters, whose advances in the face differ from one another.
    std::vector<double> expected;
    for (char32_t c = 0x21; c < 0x7F; ++c) {
        // The -1 marks a character the face lacks; the comparison at the end replaces it by the
        // default width.
        expected.push_back(face->advance(c).value_or(-1));
    }
    // All inner vectors exist before the first thread starts and each thread appends only to its
    // own, so no lock is needed. The outer vector must not grow while they run.
    std::vector<std::vector<double>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&seen, t]() {
            // Each thread has its own font object, so what the threads share is the system face.
            // The encoding supplies the characters, since no mapping is set here.
            const PDFFontInfo font(simpleFont(PDFDictionary{}, {{"Encoding", "WinAnsiEncoding"}}));
            // At size 1000 a width equals its glyph space number and can be compared with the
            // face's advance directly.
            font.glyphInfo()->setFontSize(1000);
            for (std::uint16_t c = 0x21; c < 0x7F; ++c) {
                seen[t].push_back(font.glyphInfo()->width(c));
            }
        });
    }
    for (auto& thread : threads) {
        // The results may be read only after every thread has been joined.
        thread.join();
    }
    for (const auto& values : seen) {
        ASSERT_EQ(values.size(), expected.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(values[i], expected[i] > 0 ? expected[i] : 1.0, 1e-3);
        }
    }
}

}  // namespace
}  // namespace qm
