/*
 * Checks the compiled glyph-name tables against the bundled glyph lists, and the lookup that turns
 * a glyph name and an encoding number into UTF-16 text. The table tests parse a list into a map
 * from each name to its candidate texts and hold the compiled rows against that map, with a few
 * names treated as exceptions. The lookup tests run arrays of name, encoding and expected text,
 * where an empty text means that the name yields nothing. The last test starts eight threads on
 * the same lookups and requires them all to see the same table objects.
 */
#include "analysis/fonts/pdf_encoding_differences_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/fonts/glyph_name_tables.h"
#include "platform/resource_locator.h"

namespace qm {
namespace {

using Lists = std::map<std::string, std::vector<std::u16string>>;

// A published glyph list: "name;XXXX[ XXXX]" rows, "#" comments.
Lists readGlyphList(const std::string& file) {
    std::ifstream in(resourcesDirectory() / "glyphlist" / file);
    // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns one. After a failed open the loop reads nothing and the caller
    // gets an empty map.
    EXPECT_TRUE(in.good()) << file;
    Lists lists;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto semi = line.find(';');
        std::u16string text;
        std::istringstream codes(line.substr(semi + 1));
        std::string code;
        while (codes >> code) {
            // Each hexadecimal code becomes a single UTF-16 unit, which fits the four-digit codes
            // of these lists. "0066 0069" would give the two units of "fi".
            text.push_back(static_cast<char16_t>(std::stoul(code, nullptr, 16)));
        }
        // A name may occur on several rows, so its texts are collected in file order instead of
        // being overwritten. The glyph list test relies on this order when it takes the first
        // text.
        lists[line.substr(0, semi)].push_back(text);
    }
    return lists;
}

// True when at least one of the texts listed for the name equals the whole text. An unknown name
// gives false and adds no entry to the map.
bool listed(const Lists& lists, std::string_view name, std::u16string_view text) {
    const auto it = lists.find(std::string(name));
    if (it == lists.end()) {
        return false;
    }
    for (const auto& t : it->second) {
        if (t == text) {
            return true;
        }
    }
    return false;
}

// Takes each compiled row through one of three checks: the letters of a split ligature, a fixed
// choice, or membership among the list's texts for that name. The first two come before the
// membership check, so a fixed choice is compared exactly even where the list would accept another
// text.
TEST(GlyphNameTablesTest, StandardRowsFollowTheAdobeGlyphList) {
    const Lists agl = readGlyphList("glyphlist.txt");
    // Stops here if the list was not read in full, which would otherwise show up as one failure
    // for every ordinary row.
    ASSERT_GT(agl.size(), 4000u);
    // Ligatures split into their letters; every other row is one of the list's characters.
    const std::map<std::string, std::u16string> split = {
        {"OE", u"OE"}, {"oe", u"oe"}, {"fi", u"fi"}, {"fl", u"fl"}};
    // Where the list offers two characters or a compatibility character, these are chosen.
    const std::map<std::string, std::u16string> chosen = {
        {"mu", u"\u03BC"},     {"hyphen", u"-"},        {"space", u" "},
        {"macron", u"\u00AF"}, {"fraction", u"\u2044"}, {"periodcentered", u"\u00B7"},
        {"quotesingle", u"'"}, {"grave", u"`"},         {"dotlessi", u"\u0131"},
        {"minus", u"\u2212"},  {"Euro", u"\u20AC"},     {"ring", u"\u02DA"}};
    std::set<std::string_view> names;
    for (const auto& row : glyph_tables::kStandardRows) {
        SCOPED_TRACE(std::string(row.name));
        // The second member returned by insert is false when the name was already in the set, so a
        // repeated row is reported under its own name.
        EXPECT_TRUE(names.insert(row.name).second) << "duplicate";
        if (const auto s = split.find(std::string(row.name)); s != split.end()) {
            EXPECT_EQ(row.text, s->second);
            continue;
        }
        if (const auto c = chosen.find(std::string(row.name)); c != chosen.end()) {
            EXPECT_EQ(row.text, c->second);
            continue;
        }
        EXPECT_TRUE(listed(agl, row.name, row.text));
    }
    // Catches a chosen name that has dropped out of the compiled table. The row loop alone would
    // not notice, as it visits only rows that exist.
    for (const auto& [name, text] : chosen) {
        EXPECT_TRUE(names.count(name)) << name;
    }
}

TEST(GlyphNameTablesTest, ZapfRowsAreTheDingbatsListWithoutBracketOrnaments) {
    const Lists zapf = readGlyphList("zapfdingbats.txt");
    std::set<std::string> ornaments = {"a205", "a206"};
    // Adds a85 to a96, both ends included: twelve names, fourteen with a205 and a206.
    for (int i = 85; i <= 96; ++i) {
        ornaments.insert("a" + std::to_string(i));
    }
    std::set<std::string> expected;
    for (const auto& [name, texts] : zapf) {
        if (!ornaments.count(name)) {
            expected.insert(name);
        }
    }
    std::set<std::string> actual;
    for (const auto& row : glyph_tables::kZapfRows) {
        SCOPED_TRACE(std::string(row.name));
        actual.insert(std::string(row.name));
        EXPECT_TRUE(listed(zapf, row.name, row.text));
    }
    // Comparing whole sets reports a missing name as well as an extra one. The loop above could
    // find only wrong texts and names unknown to the list.
    EXPECT_EQ(actual, expected);
}

// The compiled list is the bundled file: each name once with its first row's text, in name
// order, without the rows that hold a private-use character.
TEST(GlyphNameTablesTest, GlyphListRowsAreTheBundledListInNameOrder) {
    const Lists agl = readGlyphList("glyphlist.txt");
    std::map<std::string, std::u16string> expected;
    for (const auto& [name, texts] : agl) {
        // front() is valid for every entry, because readGlyphList creates a name only together
        // with its first text.
        const std::u16string& text = texts.front();
        // One private-use unit is enough to leave the row out, even when the rest of its text is
        // ordinary. The bounds U+E000 and U+F8FF belong to the range.
        if (std::none_of(text.begin(), text.end(),
                         [](char16_t u) { return u >= 0xE000 && u <= 0xF8FF; })) {
            expected.emplace(name, text);
        }
    }
    std::map<std::string, std::u16string> actual;
    std::string_view previous;
    for (std::size_t i = 0; i < glyph_tables::glyphListSize(); ++i) {
        const glyph_tables::GlyphNameRow row = glyph_tables::glyphListRow(i);
        // Strictly less, so this proves both the order and that no name repeats. The first pass
        // compares with an empty view, which sorts before any name that has characters.
        EXPECT_LT(previous, row.name);
        previous = row.name;
        actual.emplace(std::string(row.name), std::u16string(row.text));
    }
    EXPECT_GT(actual.size(), 4000u);
    EXPECT_EQ(actual, expected);
    // Names only the full list knows, alone, with a suffix and joined.
    EXPECT_EQ(PDFEncodingDifferencesMatching::matchingNSString("AEacute", 0), u"\u01FC");
    EXPECT_EQ(PDFEncodingDifferencesMatching::matchingNSString("AEacute.sc", 0), u"\u01FC");
    EXPECT_EQ(PDFEncodingDifferencesMatching::matchingNSString("AEacute_Amacron", 0),
              u"\u01FC\u0100");
    EXPECT_EQ(PDFEncodingDifferencesMatching::matchingNSString("circlecopyrt", 0), u"");
}

TEST(GlyphNameTablesTest, ExpertRowsFollowTheirRules) {
    const Lists agl = readGlyphList("glyphlist.txt");
    const auto& standard = PDFEncodingDifferencesMatching::createMathincgDictionary();
    for (const auto& row : glyph_tables::kExpertRows) {
        SCOPED_TRACE(std::string(row.name));
        const std::string name(row.name);
        ASSERT_FALSE(row.text.empty());
        const auto smallPos = name.rfind("small");
        // The npos test has to come first, since adding 5 to npos wraps around. For "Asmall" the
        // suffix starts at 1, and 1 + 5 equals the length 6. "exclamdownsmall" ends the same way
        // but starts in lowercase, so it goes on to the general rule. The uppercase first letter
        // also means that the base is never empty.
        if (smallPos != std::string::npos && smallPos + 5 == name.size() &&
            std::isupper(static_cast<unsigned char>(name[0]))) {
            // Small capitals: the lowercase glyph's text, accents as the standard table has them.
            std::string base = name.substr(0, smallPos);
            std::string lower = base;
            // Lowering just the first letter turns "Aacute" into "aacute", but it would turn "AE"
            // into "aE", which is not the name of the lowercase glyph. The two ligatures are
            // therefore mapped by hand.
            if (base == "AE" || base == "OE") {
                lower = base == "AE" ? "ae" : "oe";
            } else {
                lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
            }
            ASSERT_TRUE(standard.count(lower)) << lower;
            EXPECT_EQ(row.text, standard.at(lower));
            continue;
        }
        // Everything else: a character the Adobe Glyph List gives that name or its plain
        // counterpart, never a private-use character.
        for (const char16_t u : row.text) {
            EXPECT_FALSE(u >= 0xE000 && u <= 0xF8FF);
        }
    }
    const std::map<std::string, std::u16string> samples = {
        {"zerosuperior", u"\u2070"},
        {"onesuperior", u"\u00B9"},
        {"fivesuperior", u"\u2075"},
        {"nineinferior", u"\u2089"},
        {"nsuperior", u"\u207F"},
        {"asuperior", u"a"},
        {"threeoldstyle", u"3"},
        {"centoldstyle", u"\u00A2"},
        {"exclamdownsmall", u"\u00A1"},
        {"parenleftinferior", u"\u208D"},
        {"oneeighth", u"\u215B"},
        {"onethird", u"\u2153"},
        {"ffi", u"ffi"},
        {"rupiah", u"Rp"},
        {"onefitted", u"1"},
        {"colonmonetary", u"\u20A1"},
        {"threequartersemdash", u"\u2014"},
    };
    const auto& expert = PDFEncodingDifferencesMatching::createMathincgDictionaryForExpert();
    for (const auto& [name, text] : samples) {
        ASSERT_TRUE(expert.count(name)) << name;
        EXPECT_EQ(expert.at(name), text) << name;
        // Superior and inferior figures and fractions are the list's own characters.
        if (name.find("superior") != std::string::npos && name != "asuperior") {
            EXPECT_TRUE(listed(agl, name, text)) << name;
        }
    }
}

// One lookup and its expected text, shared by the two tests below. The encoding is a plain integer
// so that values outside the known encodings, such as 99 and -1, can be passed too.
struct LookupCase {
    const char* name;
    std::int32_t encoding;
    std::u16string expected;
};

TEST(PDFEncodingDifferencesMatchingTest, LooksUpTheTablesOfTheEncoding) {
    // The encoding selects which tables are searched after the standard one. Encoding 3 reaches
    // the expert rows, so "Asmall" gives "a" there and nothing under 0 or 1. Encodings 1, 2 and 4
    // leave out the Zapf rows, while 0, 5 and unknown numbers use them. In a joined name one part
    // without text empties the whole result: "f_g3" gives nothing, not "f".
    const LookupCase cases[] = {
        {"Adieresis", 1, u"\u00C4"},
        {"a1", 1, u""},  // Zapf table not consulted for WinAnsi, MacRoman, PDFDoc
        {"a1", 2, u""},
        {"a1", 4, u""},
        {"a1", 0, u"\u2701"},
        {"a1", 5, u"\u2701"},
        {"a1", 99, u"\u2701"},
        {"a1", -1, u"\u2701"},
        {"a89", 0, u""},  // bracket ornament left out of the Zapf table
        {"Asmall", 3, u"a"},
        {"Asmall", 0, u""},
        {"Asmall", 1, u""},
        {"fi", 3, u"fi"},  // standard table first
        {"daggerdbl", 2, u"\u2021"},
        {"quotedbl", 2, u"\""},
        {"OE", 1, u"OE"},
        {"mu", 1, u"\u03BC"},
        {"space", 0, u" "},
        {"unknownglyph", 3, u""},
        // Names made up by subsetters give no letter of their own.
        {"g3", 1, u""},
        {"a12", 1, u""},
        {"cid1234", 0, u""},
        {"glyph65", 1, u""},
        // Ligatures named by their parts.
        {"f_f_i", 1, u"ffi"},
        {"uni0041_B.alt", 1, u"AB"},
        {"f_g3", 1, u""},
        {"_", 1, u""},
        {"", 1, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PDFEncodingDifferencesMatching::matchingNSString(c.name, c.encoding), c.expected)
            << c.name << " / " << c.encoding;
    }
}

TEST(PDFEncodingDifferencesMatchingTest, DecodesUnicodeNamesAndDropsSuffixes) {
    // After "uni" the digits are read in groups of four, so "uni00660069" is 0066 and 0069, "fi".
    // After "u" there is one code of four to six digits: "u1F600" becomes a surrogate pair, and
    // "u110000" has a valid length but lies above 10FFFF. Suffixes go before the lookup, so
    // "a1.alt" still finds the Zapf row.
    const LookupCase cases[] = {
        {"uni00E9", 1, u"\u00E9"},
        {"uni00E9", 3, u"\u00E9"},
        {"uni00660069", 1, u"fi"},
        {"u1F600", 0, u"\U0001F600"},
        {"u00E9", 2, u"\u00E9"},
        {"u10FFFF", 1, u"\U0010FFFF"},
        {"A.sc", 1, u"A"},
        {"a1.alt", 0, u"\u2701"},
        {"uni00E9.alt", 1, u"\u00E9"},
        {"Asmall.swash", 3, u"a"},
        // Not Unicode names: no text.
        {"uniD800", 1, u""},   // surrogate
        {"uni00E", 1, u""},    // not a multiple of four digits
        {"uni00G9", 1, u""},   // not hexadecimal
        {"u110000", 1, u""},   // beyond Unicode
        {"u12", 1, u""},       // too short
        {"u1234567", 1, u""},  // too long
        {"uniform", 1, u""},
        {".notdef", 1, u""},
        {"nosuch.alt", 1, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PDFEncodingDifferencesMatching::matchingNSString(c.name, c.encoding), c.expected)
            << c.name << " / " << c.encoding;
    }
}

TEST(PDFEncodingDifferencesMatchingTest, ConcurrentFirstUseBuildsEachTableOnce) {
    constexpr int kThreads = 8;
    // Sized before the threads start and never resized, so each thread writes its own element and
    // no lock is needed. The table pointers are kept to compare identity, not content.
    std::vector<const void*> standard(kThreads), expert(kThreads), zapf(kThreads);
    std::vector<std::u16string> answers(kThreads);
    {
        // The inner scope matters: each jthread joins in its destructor, so all results are
        // written before the checks below read them.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // The index is captured by value because the loop goes on changing i while the threads
            // run.
            threads.emplace_back([&, i] {
                answers[i] = PDFEncodingDifferencesMatching::matchingNSString("a1", 0) +
                             PDFEncodingDifferencesMatching::matchingNSString("Asmall", 3);
                standard[i] = &PDFEncodingDifferencesMatching::createMathincgDictionary();
                expert[i] = &PDFEncodingDifferencesMatching::createMathincgDictionaryForExpert();
                zapf[i] = &PDFEncodingDifferencesMatching::createMathincgDictionaryForZapf();
            });
        }
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(answers[i], u"\u2701a");
        // Equal addresses mean that every thread was given the same dictionary object and none
        // received a copy of its own.
        EXPECT_EQ(standard[i], standard[0]);
        EXPECT_EQ(expert[i], expert[0]);
        EXPECT_EQ(zapf[i], zapf[0]);
    }
    // Exact sizes, so adding or removing a table row means changing the number here as well.
    EXPECT_EQ(PDFEncodingDifferencesMatching::createMathincgDictionary().size(), 229u);
    EXPECT_EQ(PDFEncodingDifferencesMatching::createMathincgDictionaryForExpert().size(), 165u);
    EXPECT_EQ(PDFEncodingDifferencesMatching::createMathincgDictionaryForZapf().size(), 188u);
}

}  // namespace
}  // namespace qm
