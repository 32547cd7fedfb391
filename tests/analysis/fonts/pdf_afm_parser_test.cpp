/*
 * Parses font metric files, both the bundled standard ones and short texts written in the tests,
 * and checks the values, the lookups by code and the exact error messages. parseAs runs a parser
 * and returns its metric and error; wrap and charMetrics supply the lines that frame a section.
 * Successful metrics are cached by font name beyond the life of a parser, so a test that reuses a
 * name with other text would get the earlier metric. Tests therefore use names of their own, or a
 * standard font's name together with that font's own file.
 */
#include "analysis/fonts/pdf_afm_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/fonts/pdf_standard_font_metrics.h"
#include "platform/resource_locator.h"

namespace qm {
namespace {

const char* const kStandardFonts[] = {
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};

std::string readAfm(const std::string& font) {
    // Binary mode keeps the line ends as they are stored. A file that cannot be opened gives an
    // empty string, which the callers notice through a failed assertion.
    std::ifstream in(resourcesDirectory() / "afm" / (font + ".afm"), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Parses `text` under a font name no other test uses.
struct Parsed {
    // Null when parsing failed; the reason is then in error.
    std::shared_ptr<const PDFAFMFontMetric> metric;
    std::string error;
};

Parsed parseAs(const std::string& name, const std::string& text) {
    PDFAFMParser parser(text, name);
    // The result and the error are only there to be read after this call.
    parser.parse();
    return {parser.parseResult(), parser.errorReason()};
}

std::string wrap(const std::string& body) {
    // The body has to end with a line break, otherwise EndFontMetrics would become part of its
    // last line.
    return "StartFontMetrics 4.1\n" + body + "EndFontMetrics\n";
}

// The count is passed in rather than derived from the lines, so that failing cases can declare a
// wrong one.
std::string charMetrics(const std::string& lines, int count) {
    return "StartCharMetrics " + std::to_string(count) + "\n" + lines + "EndCharMetrics\n";
}

// Values read from the file without the parser: the section counts and header numbers.
struct FileFacts {
    int charMetrics = 0;
    int kernPairLines = 0;
    double ascender = 0;
    double descender = 0;
    std::string fontName;
};

// Deliberately simpler than the parser it is compared with: it looks at the first word of a line
// and ignores sections. Reading words also drops a carriage return left at the end of a line.
FileFacts factsOf(const std::string& text) {
    FileFacts facts;
    std::istringstream in(text);
    std::string key;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words >> key;
        if (key == "StartCharMetrics") {
            // Takes the number the file declares, whereas the kerning pairs below are counted line
            // by line.
            words >> facts.charMetrics;
        } else if (key == "KPX") {
            ++facts.kernPairLines;
        } else if (key == "Ascender") {
            words >> facts.ascender;
        } else if (key == "Descender") {
            words >> facts.descender;
        } else if (key == "FontName") {
            words >> facts.fontName;
        }
    }
    return facts;
}

TEST(PDFAFMParserTest, EveryStandardFontParsesWithItsCounts) {
    for (const char* font : kStandardFonts) {
        SCOPED_TRACE(font);
        const std::string text = readAfm(font);
        // Stops here when the resource directory lacks the file, before comparing facts taken from
        // nothing.
        ASSERT_FALSE(text.empty());
        const FileFacts facts = factsOf(text);
        const auto parsed = parseAs(font, text);
        ASSERT_NE(parsed.metric, nullptr) << parsed.error;
        const PDFAFMFontMetric& m = *parsed.metric;
        EXPECT_FLOAT_EQ(m.afmVersion, 4.1f);
        EXPECT_EQ(m.fontName, facts.fontName);
        EXPECT_EQ(m.fontName, font);
        // The parsed records must match the number declared in the file, unencoded ones included.
        EXPECT_EQ(static_cast<int>(m.charMetrics().size()), facts.charMetrics);
        EXPECT_EQ(static_cast<int>(m.kernPairs().size()), facts.kernPairLines);
        EXPECT_FLOAT_EQ(m.ascender, static_cast<float>(facts.ascender));
        EXPECT_FLOAT_EQ(m.descender, static_cast<float>(facts.descender));
        for (const auto& c : m.charMetrics()) {
            EXPECT_FALSE(c.name.empty());
            // A code of -1 marks a glyph outside the font's encoding, which cannot be looked up by
            // code.
            if (c.characterCode != -1) {
                EXPECT_DOUBLE_EQ(
                    m.characterWidthWithCode(static_cast<std::uint16_t>(c.characterCode)), c.wx);
            }
        }
    }
}

TEST(PDFAFMParserTest, StandardFontMetricsComeFromTheBundleByNameOnly) {
    for (const char* font : kStandardFonts) {
        SCOPED_TRACE(font);
        const auto metric = standardFontMetric(font);
        ASSERT_NE(metric, nullptr);
        EXPECT_EQ(metric->fontName, font);
        // Equality of the pointers, not of the contents: the second call must return the same
        // object.
        EXPECT_EQ(standardFontMetric(font), metric);  // cached
    }
    // Names have to match exactly. Another case, an added extension, a path that would lead to an
    // existing metric file and the name of a different file all give no metric.
    const char* const others[] = {"Arial",
                                  "",
                                  "helvetica",
                                  "Helvetica.afm",
                                  "../afm/Helvetica",
                                  "Helvetica/../Courier",
                                  "MustRead.html",
                                  "Times"};
    for (const char* name : others) {
        EXPECT_EQ(standardFontMetric(name), nullptr) << name;
    }
}

TEST(PDFAFMParserTest, StandardFontsGiveTheirKnownMetrics) {
    const auto courier = parseAs("Courier", readAfm("Courier")).metric;
    ASSERT_NE(courier, nullptr);
    // The map goes from character code to the index of its record. Courier is monospaced, so each
    // encoded character is 600 wide.
    for (const auto& [code, index] : courier->charMetricsMap()) {
        EXPECT_DOUBLE_EQ(courier->characterWidthWithCode(static_cast<std::uint16_t>(code)), 600);
    }
    EXPECT_TRUE(courier->isFixedPitch);

    const auto helvetica = parseAs("Helvetica", readAfm("Helvetica")).metric;
    ASSERT_NE(helvetica, nullptr);
    EXPECT_FALSE(helvetica->isFixedPitch);
    EXPECT_DOUBLE_EQ(helvetica->characterWidthWithCode('A'), 667);
    EXPECT_DOUBLE_EQ(helvetica->characterWidthWithCode(' '), 278);
    // A code without a record gives width 0 and not an error, so a caller cannot tell it from a
    // glyph that has no width.
    EXPECT_DOUBLE_EQ(helvetica->characterWidthWithCode(0x7F), 0);  // not encoded
    // The returned pointer refers to data of the metric, which the variable above keeps alive.
    const PDFAFMCharMetric* a = helvetica->charMetricWithCode('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(a->boundingBox, (PDFAFMBoundingBox{14, 0, 654, 718}));
    const PDFAFMCharMetric* f = helvetica->charMetricWithCode('f');
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ligatures.size(), 2u);
    // Read as: f followed by i is replaced by the glyph named fi.
    EXPECT_EQ(f->ligatures[0].successor, "i");
    EXPECT_EQ(f->ligatures[0].ligature, "fi");
}

TEST(PDFAFMParserTest, HeaderValuesAndMinimalFile) {
    // The smallest accepted file: a start line and an end line, the latter even without a line
    // break.
    const auto minimal = parseAs("Test-Minimal", "StartFontMetrics 4.1\nEndFontMetrics");
    ASSERT_NE(minimal.metric, nullptr) << minimal.error;
    EXPECT_FLOAT_EQ(minimal.metric->afmVersion, 4.1f);
    EXPECT_TRUE(minimal.metric->charMetrics().empty());
    EXPECT_TRUE(minimal.metric->charMetricsMap().empty());

    const auto full =
        parseAs("Test-Header",
                wrap("Comment anything ; at all\nFontName Test Font\nFullName Test Font Regular  \n"
                     "FamilyName Test\nCharacterSet Special\nCharacters 3\nEscChar 255\n"
                     "Ascender 712.5\nDescender -210\nStdHW 30\nStdVW +85\nCharWidth 500 0\n"
                     "IsFixedPitch true\nFontBBox -1 -2 3 4\nCapHeight 700\nNotice x\n"));
    ASSERT_NE(full.metric, nullptr) << full.error;
    const PDFAFMFontMetric& m = *full.metric;
    // Text values run to the end of the line and may contain spaces; the full name below even
    // keeps its two trailing ones.
    EXPECT_EQ(m.fontName, "Test Font");
    EXPECT_EQ(m.fullName, "Test Font Regular  ");
    EXPECT_EQ(m.characterSet, "Special");
    EXPECT_EQ(m.characters, 3);
    EXPECT_EQ(m.escChar, 255);
    EXPECT_FLOAT_EQ(m.ascender, 712.5f);
    EXPECT_FLOAT_EQ(m.descender, -210);
    EXPECT_FLOAT_EQ(m.standardHorizontalWidth, 30);
    // An explicit plus sign is accepted in front of a number.
    EXPECT_FLOAT_EQ(m.standardVerticalWidth, 85);
    EXPECT_FLOAT_EQ(m.charWidth[0], 500);
    EXPECT_TRUE(m.isFixedPitch);
}

TEST(PDFAFMParserTest, CharacterMetricLines) {
    // Each record uses another set of commands: decimal and hexadecimal codes, single widths and
    // pairs, vectors and ligatures. The last has no code at all.
    const auto parsed =
        parseAs("Test-CharLines",
                wrap(charMetrics("C 65 ; WX 667 ; N A ; B 14 0 654 718 ;\n"
                                 "CH <0102> ; W0X 10 ; W1X 11 ; WY 12 ; W0Y 13 ; W1Y 14 ; N ab ;\n"
                                 "C -1 ; W 1 2 ; W0 3 4 ; W1 5 6 ; VV 7 8 ; N unencoded ;\n"
                                 "C 102 ; WX 500 ; N f ; L i fi ; L l fl ;\n"
                                 "WX 42 ; N nocode ;\n",
                                 5)));
    ASSERT_NE(parsed.metric, nullptr) << parsed.error;
    const auto& lines = parsed.metric->charMetrics();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].characterCode, 65);
    EXPECT_FLOAT_EQ(lines[0].wx, 667);
    EXPECT_EQ(lines[0].boundingBox, (PDFAFMBoundingBox{14, 0, 654, 718}));
    // CH gives the code in hexadecimal, so <0102> is 258 and not 102, the decimal code used by a
    // later record.
    EXPECT_EQ(lines[1].characterCode, 0x0102);
    EXPECT_FLOAT_EQ(lines[1].w0x, 10);
    EXPECT_FLOAT_EQ(lines[1].w1x, 11);
    EXPECT_FLOAT_EQ(lines[1].wy, 12);
    EXPECT_FLOAT_EQ(lines[1].w0y, 13);
    EXPECT_FLOAT_EQ(lines[1].w1y, 14);
    EXPECT_EQ(lines[2].characterCode, -1);
    EXPECT_EQ(lines[2].w, (std::array<float, 2>{1, 2}));
    EXPECT_EQ(lines[2].w0, (std::array<float, 2>{3, 4}));
    EXPECT_EQ(lines[2].w1, (std::array<float, 2>{5, 6}));
    EXPECT_EQ(lines[2].vv, (std::array<float, 2>{7, 8}));
    ASSERT_EQ(lines[3].ligatures.size(), 2u);
    EXPECT_EQ(lines[3].ligatures[1].successor, "l");
    EXPECT_EQ(lines[3].ligatures[1].ligature, "fl");
    // Zero is the default when neither C nor CH is present, which makes such a record
    // indistinguishable from one for code 0.
    EXPECT_EQ(lines[4].characterCode, 0);
    // The record without a code is found by code 0; the unencoded one by no code.
    EXPECT_DOUBLE_EQ(parsed.metric->characterWidthWithCode(0), 42);
    EXPECT_EQ(parsed.metric->charMetricWithCode(-1), nullptr);
    // This is what -1 becomes in 16 bits, so the unencoded record would turn up here if it were
    // entered in the map.
    EXPECT_DOUBLE_EQ(parsed.metric->characterWidthWithCode(0xFFFF), 0);
}

TEST(PDFAFMParserTest, WidthLookupByCode) {
    const auto parsed = parseAs(
        "Test-Widths", wrap(charMetrics("C 32 ; WX 100 ; N a ;\nC 32 ; WX 200 ; N b ;\n"
                                        "CH <8000> ; WX 300 ; N c ;\nC -1 ; WX 400 ; N d ;\n",
                                        4)));
    ASSERT_NE(parsed.metric, nullptr) << parsed.error;
    // Pairs of code and expected width. 0x8000 is the first code that would turn negative if it
    // were held in a signed 16-bit number, and 33 has no record at all.
    const std::pair<std::uint16_t, double> cases[] = {
        {32, 200},      // the later record of a code wins
        {0x8000, 300},  // codes above 0x7FFF are found as they are
        {0xFFFF, 0},    // the unencoded record is never found
        {33, 0},
    };
    for (const auto& [code, width] : cases) {
        EXPECT_DOUBLE_EQ(parsed.metric->characterWidthWithCode(code), width) << code;
    }
}

TEST(PDFAFMParserTest, KernDataAndComposites) {
    // The three kinds of pair section fill three separate lists, though each is closed by the same
    // EndKernPairs. KPX gives only x, KPY only y, and KP and KPH give both.
    const auto parsed = parseAs(
        "Test-Kern",
        wrap("StartKernData\nStartTrackKern 1\nTrackKern -1 6 0.5 72 -1.5\nEndTrackKern\n"
             "StartKernPairs 2\nKPX A V -70\nKP T o -10 -5\nEndKernPairs\n"
             "StartKernPairs0 1\nKPH <0041> <0056> -30 2\nEndKernPairs\n"
             "StartKernPairs1 1\nKPY A Aacute 15\nEndKernPairs\nEndKernData\n"
             "StartComposites 1\nCC Aacute 2 ; PCC A 0 0 ; PCC acute 194 214 ;\nEndComposites\n"));
    ASSERT_NE(parsed.metric, nullptr) << parsed.error;
    const PDFAFMFontMetric& m = *parsed.metric;
    ASSERT_EQ(m.trackKern().size(), 1u);
    // The values follow the order in the line: degree, then point size and kerning at the small
    // end, then the same two at the large end.
    EXPECT_EQ(m.trackKern()[0].degree, -1);
    EXPECT_FLOAT_EQ(m.trackKern()[0].minPointSize, 6);
    EXPECT_FLOAT_EQ(m.trackKern()[0].minKern, 0.5f);
    EXPECT_FLOAT_EQ(m.trackKern()[0].maxPointSize, 72);
    EXPECT_FLOAT_EQ(m.trackKern()[0].maxKern, -1.5f);
    ASSERT_EQ(m.kernPairs().size(), 2u);
    EXPECT_EQ(m.kernPairs()[0].firstKernCharacter, u'A');
    EXPECT_EQ(m.kernPairs()[0].secondKernCharacter, u'V');
    EXPECT_FLOAT_EQ(m.kernPairs()[0].x, -70);
    // The component a command does not give stays zero.
    EXPECT_FLOAT_EQ(m.kernPairs()[0].y, 0);
    EXPECT_FLOAT_EQ(m.kernPairs()[1].y, -5);
    ASSERT_EQ(m.kernPairs0().size(), 1u);
    // The hexadecimal name <0041> is the character code of A.
    EXPECT_EQ(m.kernPairs0()[0].firstKernCharacter, u'A');
    EXPECT_EQ(m.kernPairs0()[0].secondKernCharacter, u'V');
    EXPECT_FLOAT_EQ(m.kernPairs0()[0].x, -30);
    EXPECT_FLOAT_EQ(m.kernPairs0()[0].y, 2);
    ASSERT_EQ(m.kernPairs1().size(), 1u);
    // Only the first character of a glyph name is kept, so Aacute is stored as A and can no longer
    // be told from it.
    EXPECT_EQ(m.kernPairs1()[0].secondKernCharacter, u'A');  // names that begin alike
    EXPECT_FLOAT_EQ(m.kernPairs1()[0].x, 0);
    EXPECT_FLOAT_EQ(m.kernPairs1()[0].y, 15);
    ASSERT_EQ(m.composites().size(), 1u);
    EXPECT_EQ(m.composites()[0].name, "Aacute");
    // The declared 2 is the number of PCC parts, each with a name and its offset in x and y.
    ASSERT_EQ(m.composites()[0].parts.size(), 2u);
    EXPECT_EQ(m.composites()[0].parts[1].name, "acute");
    EXPECT_EQ(m.composites()[0].parts[1].xDisplacement, 194);
    EXPECT_EQ(m.composites()[0].parts[1].yDisplacement, 214);
}

// The error is compared word for word, so changing a message in the parser means changing it here
// too.
struct FailCase {
    const char* label;
    std::string text;
    std::string error;
};

// The declared count drives the reading. With one too many, the end key is read as another record
// and rejected as a command; with one too few, the second record stands where the end key is
// expected, hence "actual [C]". Words are split at single spaces, so a doubled or trailing space
// yields an empty word, shown as [].
TEST(PDFAFMParserTest, MalformedFilesGiveNoMetrics) {
    const std::string line = "C 65 ; WX 667 ; N A ;\n";
    const FailCase cases[] = {
        {"wrong start", "StartFontMetric 4.1\nEndFontMetrics\n",
         "Error: The AFM file should start with StartFontMetrics and not [StartFontMetric]"},
        {"empty", "", "Error: The AFM file should start with StartFontMetrics and not []"},
        {"count one more than the lines", wrap(charMetrics(line, 2)),
         "Error: Corrupt AFM document:[Unknown CharMetrics command [EndCharMetrics]]"},
        {"count one less than the lines", wrap(charMetrics(line + line, 1)),
         "Error: Expected [EndCharMetrics] actual [C]"},
        {"two spaces between words", wrap(charMetrics("C 65 ;  WX 667 ;\n", 1)),
         "Error: Corrupt AFM document:[Unknown CharMetrics command []]"},
        {"line ending in a space", wrap(charMetrics("C 65 ; WX 667 ; \n", 1)),
         "Error: Corrupt AFM document:[Unknown CharMetrics command []]"},
        {"missing semicolon at the end", wrap(charMetrics("C 65 ; WX 667\n", 1)),
         "Error: Corrupt AFM document:[CharMetrics is missing a semicolon after a command]"},
        {"wrong word after a value", wrap(charMetrics("C 65 WX 667 ;\n", 1)),
         "Error: Corrupt AFM document:[Error: Expected semicolon in stream actual=[WX]]"},
        {"defined key the reader does not take", wrap("MetricsSets 0\n"),
         "Unknown AFM key [MetricsSets]"},
        {"unknown kern data", wrap("StartKernData\nStartKernPairs2 0\n"),
         "Unknown kerning data type [StartKernPairs2]"},
        {"unknown kern pair", wrap("StartKernData\nStartKernPairs 1\nKPZ A V 1\nEndKernPairs\n"),
         "Error expected kern pair command actual=[KPZ]"},
        {"short hex name", wrap("StartKernData\nStartKernPairs 1\nKPH < <41> 1 0\n"),
         "Error: Expected hex string of length >= 2 not=[<]"},
        {"hex name without brackets", wrap("StartKernData\nStartKernPairs 1\nKPH 41 <41> 1 0\n"),
         "String should be enclosed by angle brackets [41]"},
        {"hex name without digits", wrap("StartKernData\nStartKernPairs 1\nKPH <xy> <41> 1 0\n"),
         "Error scanning hex string:[<xy>]"},
        {"composite without CC", wrap("StartComposites 1\nPCC A 0 0 ;\nEndComposites\n"),
         "Expected [CC] actual [PCC]"},
        {"composite part without PCC",
         wrap("StartComposites 1\nCC Aacute 1 ; CC A 0 0 ;\nEndComposites\n"),
         "Expected [PCC] actual [CC]"},
        {"no end of file", "StartFontMetrics 4.1\nFontName X\n",
         "Error: The AFM file ends before EndFontMetrics"},
        {"key that is not text", "StartFontMetrics 4.1\nFontName X\n\xC3\xA9t\xC3\xA9 1\n",
         "Unknown AFM key [non-ASCII]"},
        {"huge count", wrap("StartCharMetrics 2000000000\n"),
         "Error: Section count too large [2000000000]"},
    };
    // For the huge count the message names the count itself, so it must be rejected before any
    // record is read or room is made for it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // With the label in the name, a case that parsed by mistake could not supply its metric to
        // another one.
        const auto parsed = parseAs(std::string("Test-Fail-") + c.label, c.text);
        EXPECT_EQ(parsed.metric, nullptr);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(PDFAFMParserTest, LineEndsAndLineValues) {
    // The lone Comment stands right before Ascender, where skipping one word or line too far would
    // lose a value that is checked below.
    const std::string lf = wrap("FontName Test\nFullName Test Regular\nComment\nAscender 700\n" +
                                charMetrics("C 65 ; WX 667 ; N A ;\n", 1));
    std::string crlf;
    // Puts a carriage return before each line feed and leaves the other characters alone.
    for (const char c : lf) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    std::string cr = lf;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    for (const auto& [label, text] :
         {std::pair{"LF", lf}, std::pair{"CR LF", crlf}, std::pair{"CR", cr}}) {
        // The label also goes into the font name below. Under one common name, the second and
        // third text would be answered from the cache without being parsed.
        SCOPED_TRACE(label);
        const auto parsed = parseAs(std::string("Test-LineEnds-") + label, text);
        ASSERT_NE(parsed.metric, nullptr) << parsed.error;
        EXPECT_EQ(parsed.metric->fontName, "Test");
        EXPECT_EQ(parsed.metric->fullName, "Test Regular");
        // "Comment" alone on its line does not swallow the Ascender line.
        EXPECT_FLOAT_EQ(parsed.metric->ascender, 700);
        EXPECT_DOUBLE_EQ(parsed.metric->characterWidthWithCode('A'), 667);
    }
}

TEST(PDFAFMParserTest, TruncatedAndGarbageFilesGiveNoMetrics) {
    const std::string helvetica = readAfm("Helvetica");
    ASSERT_GT(helvetica.size(), 1000u);
    // Searches from the back to find the closing key. Every cut below falls before it, so no
    // shortened file can be complete.
    const std::size_t end = helvetica.rfind("EndFontMetrics");
    ASSERT_NE(end, std::string::npos);
    // A fixed seed repeats the same sequence in each run, so a failure can be reproduced. Both
    // loops draw from this generator: changing the number of cuts also changes the garbage.
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, end - 1)(random);
        const auto parsed =
            parseAs("Test-Truncated-" + std::to_string(i), helvetica.substr(0, cut));
        // The cut position is reported because the length of the text is the only thing that
        // differs between rounds.
        EXPECT_EQ(parsed.metric, nullptr) << "cut at " << cut;
        EXPECT_FALSE(parsed.error.empty());
    }
    for (int i = 0; i < 20; ++i) {
        // Between 0 and 4000 bytes, so an empty text is possible as well.
        std::string garbage(std::uniform_int_distribution<std::size_t>(0, 4000)(random), '\0');
        for (char& c : garbage) {
            // Keeps the low eight bits, so zero bytes, line ends and non-ASCII bytes can all
            // occur.
            c = static_cast<char>(random());
        }
        EXPECT_EQ(parseAs("Test-Garbage-" + std::to_string(i), garbage).metric, nullptr);
        // Garbage after a valid start.
        EXPECT_EQ(
            parseAs("Test-Garbage-Start-" + std::to_string(i), "StartFontMetrics 4.1\n" + garbage)
                .metric,
            nullptr);
    }
}

TEST(PDFAFMParserTest, CacheKeepsTheFirstGoodMetricPerName) {
    const std::string good = wrap("Ascender 500\n");
    const auto first = parseAs("Test-Cache", good);
    ASSERT_NE(first.metric, nullptr);
    // Whatever bytes a later parser has, the cached metric of the name is taken.
    const auto second = parseAs("Test-Cache", "not an AFM file");
    // The second text would fail if it were parsed; getting the same object back shows that the
    // name alone decided.
    EXPECT_EQ(second.metric, first.metric);

    // A failing file is tried again next time, and a good file then enters the cache.
    EXPECT_EQ(parseAs("Test-Retry", wrap("MetricsSets 0\n")).metric, nullptr);
    EXPECT_EQ(parseAs("Test-Retry", wrap("MetricsSets 0\n")).metric, nullptr);
    const auto retried = parseAs("Test-Retry", good);
    ASSERT_NE(retried.metric, nullptr);
    EXPECT_FLOAT_EQ(retried.metric->ascender, 500);
}

TEST(PDFAFMParserTest, ConcurrentParsesOfOneNameAgree) {
    const std::string text = readAfm("Times-Roman");
    constexpr int kThreads = 6;
    // Sized before the threads start: each writes its own element, and the vector does not move
    // while they run, so no lock is needed.
    std::vector<std::shared_ptr<const PDFAFMFontMetric>> results(kThreads);
    {
        // The threads join when this vector is destroyed at the end of the block, so all results
        // are written before the loop below reads them.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // The index is captured by value because the loop changes it while the threads are
            // running.
            threads.emplace_back([&, i] { results[i] = parseAs("Test-Concurrent", text).metric; });
        }
    }
    for (const auto& r : results) {
        ASSERT_NE(r, nullptr);
        // Contents are compared and not pointers, so the test does not depend on whether threads
        // that start together share one object.
        EXPECT_EQ(r->charMetrics().size(), results[0]->charMetrics().size());
        EXPECT_DOUBLE_EQ(r->characterWidthWithCode('W'), results[0]->characterWidthWithCode('W'));
    }
    // An empty text has no metric of its own, so both calls depend on what the threads left in the
    // cache.
    EXPECT_EQ(parseAs("Test-Concurrent", "").metric, parseAs("Test-Concurrent", "").metric);
}

}  // namespace
}  // namespace qm
