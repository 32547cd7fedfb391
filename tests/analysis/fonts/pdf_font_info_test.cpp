/*
 * Exercises PDFFontInfo, which turns the bytes of a shown string into Unicode text and into the
 * code words that the metrics use. Small helpers build font dictionaries in memory, a PDFFontInfo
 * is made from each, and decodeAll walks a byte string through it code by code so that text and
 * code words can be compared with literals. For simple fonts the tests pin an order of sources:
 * ToUnicode, then Differences, then the base encoding or the font program's own. For composite
 * fonts they pin how a CMap splits bytes into codes and which CIDs result. The stop-flag tests
 * depend on the order in which fonts are made, because CMaps read by one font can be reused by a
 * later one with the same data. One test also needs a Type 1 font installed on the system.
 */
#include "analysis/fonts/pdf_font_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "analysis/fonts/pdf_glyph_info.h"
#include "support/tiny_truetype.h"

namespace qm {
namespace {

// Names no font file, so a font built on it has no embedded program from which characters could be
// read.
PDFValue descriptor() {
    return PDFDictionary{{"Type", "FontDescriptor"}, {"FontName", "X"}};
}

// A null encoding leaves the Encoding key out altogether instead of storing a null, so passing
// PDFValue() tests a font without that entry. There is no FontDescriptor either, and a test that
// needs one adds it afterwards.
PDFValue simpleFont(PDFValue encoding) {
    PDFDictionary font{{"Type", "Font"}, {"Subtype", "TrueType"}, {"BaseFont", "X"}};
    if (!encoding.isNull()) {
        font.emplace("Encoding", std::move(encoding));
    }
    return font;
}

// Builds a Type0 font with one descendant, by default of the Adobe Japan1 collection. The extras
// override or extend the defaults, which is how tests swap in another collection, a ToUnicode or a
// descriptor with a font program.
PDFValue compositeFont(std::string encoding, PDFDictionary descendantExtras = {},
                       PDFDictionary fontExtras = {}) {
    PDFDictionary descendant{
        {"Type", "Font"},
        {"Subtype", "CIDFontType0"},
        {"BaseFont", "Y"},
        {"FontDescriptor", descriptor()},
        {"CIDSystemInfo",
         PDFDictionary{{"Registry", "Adobe"}, {"Ordering", "Japan1"}, {"Supplement", 6}}}};
    // merge moves over only the keys that the target lacks, so the caller's extras win and the
    // defaults fill the gaps. The merge is shallow: an extra CIDSystemInfo replaces the default
    // one whole, Registry and Supplement included.
    descendantExtras.merge(descendant);
    PDFDictionary font{{"Type", "Font"},
                       {"Subtype", "Type0"},
                       {"BaseFont", "Y"},
                       {"Encoding", std::move(encoding)},
                       {"DescendantFonts", PDFArray{std::move(descendantExtras)}}};
    // Same direction as for the descendant: merging into the extras, not out of them, is what lets
    // a caller's entry beat the default.
    fontExtras.merge(font);
    return fontExtras;
}

PDFValue stream(std::string bytes) {
    return PDFStreamBytes{std::move(bytes)};
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// The two members can differ in length. A code adds exactly one code word, but its text may be
// several UTF-16 units, as for a ligature or a surrogate pair.
struct Decoded {
    std::u16string text;
    std::vector<std::uint16_t> codeWords;
};

// Decodes a whole shown string code by code, as the show-string decoding does.
Decoded decodeAll(const PDFFontInfo& font, const std::vector<std::uint8_t>& bytes) {
    Decoded out;
    // The shift mode lives outside the loop because it carries over from code to code: after the
    // escape 1B 28 42 in an H-encoded string, the bytes that follow are read as ASCII until
    // another escape comes.
    PDFFontInfo::ShiftMode mode = font.initialShiftMode();
    std::size_t p = 0;
    while (p < bytes.size()) {
        // Passes the whole remainder, not a fixed number of bytes, since the font decides how long
        // the next code is and has to notice a multi-byte code cut short by the end.
        const auto code = font.decodeCode(std::span(bytes).subspan(p), mode);
        // The loop moves on by this length alone, so a code must take at least one byte and must
        // not reach past the end of the string.
        EXPECT_GE(code.length, 1u);
        EXPECT_LE(p + code.length, bytes.size());
        // A code that is not a character, such as an escape sequence that switches the mode, uses
        // up bytes but adds neither text nor a code word.
        if (code.isCharacter) {
            // A filled text takes precedence over the single character; it holds results that one
            // UTF-16 unit cannot, such as "fi" or U+20B9F.
            if (code.text.empty()) {
                out.text.push_back(code.character);
            } else {
                out.text.append(code.text);
            }
            out.codeWords.push_back(code.codeWord);
        }
        p += code.length;
    }
    return out;
}

// Maps just two codes, 0102 to U+3042 and 0003 to "A". Any other two-byte code, such as 0004, lies
// in the codespace without a mapping, which lets tests check the dot shown for it.
const std::string kToUnicode =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
    "2 beginbfchar\n<0102> <3042>\n<0003> <0041>\nendbfchar\n"
    "endcmap\nend\nend\n";

// The descendant's character collection, for compositeFont's descendant extras.
PDFDictionary collection(const char* ordering) {
    return {{"CIDSystemInfo",
             PDFDictionary{{"Registry", "Adobe"}, {"Ordering", ordering}, {"Supplement", 0}}}};
}

// The code word of a CID: the metrics take the CID of a Japanese encoding's code, first byte low.
std::uint16_t cidWord(std::uint16_t cid) {
    // Swaps the two bytes: CID 843 is 0x034B and becomes 0x4B03. The shift is done in int and
    // gives 0x34B00, so the cast is needed to drop the bits above the low sixteen.
    return static_cast<std::uint16_t>((cid << 8) | (cid >> 8));
}

TEST(PDFFontInfoTest, DecodesEveryCharacterSet) {
    struct Row {
        const char* what;
        PDFValue font;
        // Literals with a zero byte are given with an explicit length, as they would otherwise end
        // at that byte. Where a hex escape is followed by a letter such as A, B or C, the literal
        // is split, because the escape would swallow the letter as another hex digit.
        std::string bytes;
        // A code without a character shows as one dot, however many bytes it took: the cut-short
        // pair 8F B0 gives a single dot.
        std::u16string text;
        // One entry per character code, so this also checks where the string was split. Simple
        // fonts give the byte itself, and Identity gives the two bytes with the first one low.
        // Codes that have a CID in a predefined CMap give cidWord of it, and 0 stands where no CID
        // is found, as for a lead byte at the very end.
        std::vector<std::uint16_t> codeWords;
    };
    // The same character can have different CIDs by encoding: "A" is CID 264 under 90ms-RKSJ-H,
    // 265 under EUC-H and 34 under 90msp-RKSJ-V. The expected words therefore belong to the row's
    // encoding and cannot be copied between rows.
    const std::vector<Row> rows = {
        {"winansi", simpleFont("WinAnsiEncoding"), "A\xE9", u"A\u00E9", {0x41, 0xE9}},
        {"winansi euro", simpleFont("WinAnsiEncoding"), "\x80", u"\u20AC", {0x80}},
        {"macroman", simpleFont("MacRomanEncoding"), "\x8E", u"\u00E9", {0x8E}},
        {"pdfdoc", simpleFont("PDFDocEncoding"), "\x84", u"\u2014", {0x84}},
        {"standard",
         simpleFont("StandardEncoding"),
         "it\x27s",
         u"it\u2019s",
         {0x69, 0x74, 0x27, 0x73}},
        {"no encoding keeps ascii only", simpleFont(PDFValue()), "a\xE9", u"a.", {0x61, 0xE9}},
        {"cp932",
         compositeFont("90ms-RKSJ-H"),
         "\x82\xA0\x5C"
         "A",
         u"\u3042\\A",
         {cidWord(843), cidWord(291), cidWord(264)}},
        {"cp932 lead at the end", compositeFont("90msp-RKSJ-V"), "A\x82", u"A.", {cidWord(34), 0}},
        {"euc",
         compositeFont("EUC-H"),
         "\xA4\xA2"
         "B",
         u"\u3042B",
         {cidWord(843), cidWord(265)}},
        {"euc three bytes",
         compositeFont("EUC-V"),
         "\x8F\xB0\xA1"
         "C",
         u"\u4E02C",
         {0, cidWord(266)}},
        {"euc three-byte lead cut short", compositeFont("EUC-H"), "\x8F\xB0", u".", {0}},
        {"utf-16be",
         compositeFont("UniJIS-UCS2-H"),
         std::string("\x30\x42\x00\x41", 4),
         u"\u3042A",
         {cidWord(843), cidWord(34)}},
        {"utf-16be odd end",
         compositeFont("UniJIS-UTF16-V"),
         "\x30\x42\x30",
         u"\u3042.",
         {cidWord(843), 0}},
        {"utf-16 surrogate pair, one code of four bytes",
         compositeFont("UniJIS-UTF16-H"),
         "\xD8\x42\xDF\x9F\x30\x42\xD8\x42",
         u"\U00020B9F\u3042.",
         {cidWord(13803), cidWord(843), 0}},
        {"iso-2022-jp",
         compositeFont("H"),
         "\x1B$B\x24\x22\x1B(BA\x1B(J\x5C",
         u"\u3042A\u00A5",
         {cidWord(843), 0, 0}},
        {"H without escapes is JIS X 0208",
         compositeFont("H"),
         "\x24\x22\x24\x24\x24\x26\x24\x28\x24\x2A",
         u"\u3042\u3044\u3046\u3048\u304A",
         {cidWord(843), cidWord(845), cidWord(847), cidWord(849), cidWord(851)}},
        {"V switches to ASCII and back",
         compositeFont("V"),
         "\x30\x21\x1B(BA\x1B$B\x30\x21",
         u"\u4E9CA\u4E9C",
         {cidWord(1125), 0, cidWord(1125)}},
        {"shift-jis extension rows",
         compositeFont("90ms-RKSJ-H"),
         "\xFA\x40\x87\x40\xFA\x55"
         "A",
         u"\u2170\u2460\uFFE4A",
         {cidWord(8092), cidWord(7555), cidWord(8005), cidWord(264)}},
        {"identity with tounicode",
         compositeFont("Identity-H", {}, {{"ToUnicode", stream(kToUnicode)}}),
         std::string("\x01\x02\x00\x03\x00\x04", 6),
         u"\u3042A.",
         {0x0201, 0x0300, 0x0400}},
        {"identity through the bundled cmap",
         compositeFont("Identity-V"),
         std::string("\x02\x0E\x00\x22", 4),
         u"\u3042A",
         {0x0E02, 0x2200}},
        {"identity odd end",
         compositeFont("Identity-H", {}, {{"ToUnicode", stream(kToUnicode)}}),
         std::string("\x01\x02\x01", 3),
         u"\u3042.",
         {0x0201, 0x01}},
        {"identity with ToUnicode named Identity-H",
         compositeFont("Identity-H", collection("Identity"), {{"ToUnicode", "Identity-H"}}),
         "\x4E\x2D\x65\x87\xD8\x3D",
         u"\u4E2D\u6587.",
         {0x2D4E, 0x8765, 0x3DD8}},
        {"UniGB-UCS2-H by Adobe-GB1 CIDs",
         compositeFont("UniGB-UCS2-H", collection("GB1")),
         "\x4E\x2D\x65\x87",
         u"\u4E2D\u6587",
         {cidWord(4559), cidWord(3795)}},
        {"UniGB-UTF16-H, a four-byte code beyond the basic plane",
         compositeFont("UniGB-UTF16-H", collection("GB1")),
         "\xD8\x40\xDC\x87\x4E\x2D",
         u"\U00020087\u4E2D",
         {cidWord(22048), cidWord(4559)}},
        {"UniGB-UTF16-V",
         compositeFont("UniGB-UTF16-V", collection("GB1")),
         "\x4E\x2D\x65\x87",
         u"\u4E2D\u6587",
         {cidWord(4559), cidWord(3795)}},
        {"GBK-EUC-H, one byte and two",
         compositeFont("GBK-EUC-H", collection("GB1")),
         "\xD6\xD0"
         "A\xCE\xC4",
         u"\u4E2DA\u6587",
         {cidWord(4559), cidWord(846), cidWord(3795)}},
        {"GB-EUC-H",
         compositeFont("GB-EUC-H", collection("GB1")),
         "\xD6\xD0",
         u"\u4E2D",
         {cidWord(4559)}},
        {"B5pc-H by Adobe-CNS1 CIDs",
         compositeFont("B5pc-H", collection("CNS1")),
         "\xA4\xA4\xA4\xE5",
         u"\u4E2D\u6587",
         {cidWord(661), cidWord(726)}},
        {"UniCNS-UCS2-H",
         compositeFont("UniCNS-UCS2-H", collection("CNS1")),
         "\x4E\x2D\x65\x87",
         u"\u4E2D\u6587",
         {cidWord(661), cidWord(726)}},
        {"UniKS-UCS2-H by Adobe-Korea1 CIDs",
         compositeFont("UniKS-UCS2-H", collection("Korea1")),
         "\xD5\x5C\xAD\x6D",
         u"\uD55C\uAD6D",
         {cidWord(3296), cidWord(1204)}},
        {"KSCms-UHC-H",
         compositeFont("KSCms-UHC-H", collection("Korea1")),
         "\xC7\xD1\xB1\xB9",
         u"\uD55C\uAD6D",
         {cidWord(3296), cidWord(1204)}},
        {"a predefined CMap's ToUnicode comes first",
         compositeFont("UniGB-UCS2-H", collection("GB1"),
                       {{"ToUnicode", stream("1 beginbfchar <4E2D> <0058> endbfchar")}}),
         "\x4E\x2D\x65\x87",
         u"X\u6587",
         {cidWord(4559), cidWord(3795)}},
        {"an unknown CMap name without ToUnicode reads no ASCII",
         compositeFont("No-Such-H", collection("GB1")),
         "Hi!",
         u"..",
         {cidWord(0x4869), 0}},
        {"an unknown CMap name splits by the ToUnicode's codespace",
         compositeFont("No-Such-H", collection("GB1"),
                       {{"ToUnicode",
                         stream("2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange "
                                "2 beginbfchar <48> <0041> <8169> <4E2D> endbfchar")}}),
         "H\x81i!",
         u"A\u4E2D.",
         {0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const PDFFontInfo font(row.font);
        const auto decoded = decodeAll(font, bytesOf(row.bytes));
        EXPECT_EQ(decoded.text, row.text);
        EXPECT_EQ(decoded.codeWords, row.codeWords);
    }
}

TEST(PDFFontInfoTest, StoppedRunGivesUpTheFontsCMapsAndLeavesThemUncached) {
    // A ToUnicode over the whole code space, many times over, and an embedded CMap as large.
    std::string ranges;
    // The number is written in decimal digits but the CMap reads them as hexadecimal, so the
    // sixteen targets run from 0x3000 to 0x3009 and then from 0x3010 to 0x3015. All ranges cover
    // the same codes and the last one wins, so code 0001 ends up as 0x3015 + 1, or U+3016.
    for (int i = 0; i < 16; ++i) {
        ranges += "<0000> <FFFF> <" + std::to_string(3000 + i) + ">\n";
    }
    const std::string toUnicode = "16 beginbfrange\n" + ranges + "endbfrange\n";
    const std::string embedded =
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n16 beginbfrange\n" + ranges +
        "endbfrange\n";
    // Set before any font is made, so the reading is given up from the start. The fonts are handed
    // its address, and declaring it first makes it outlive them.
    const std::atomic<bool> stop{true};
    const auto bytes = bytesOf(std::string("\x00\x01", 2));
    const PDFFontInfo identity(compositeFont("Identity-H", {}, {{"ToUnicode", stream(toUnicode)}}),
                               nullptr, &stop);
    EXPECT_EQ(decodeAll(identity, bytes).text, u".");
    const PDFFontInfo withCMap(compositeFont("", {}, {{"ToUnicode", stream(toUnicode)}}), nullptr,
                               &stop);
    EXPECT_EQ(decodeAll(withCMap, bytes).text, u".");
    // The dictionary is copied out in the same statement, while the temporary font value still
    // exists. compositeFont takes its encoding as a string, so the stream has to replace the entry
    // afterwards.
    PDFDictionary font = *compositeFont("", collection("Identity")).dictionary();
    font.insert_or_assign("Encoding", stream(embedded));
    const PDFFontInfo embeddedCMap{PDFValue(font), nullptr, &stop};
    EXPECT_EQ(decodeAll(embeddedCMap, bytes).text, u".");

    // Nothing half-read was kept: the same font in a run that goes on reads the whole map.
    const PDFFontInfo later(compositeFont("Identity-H", {}, {{"ToUnicode", stream(toUnicode)}}));
    EXPECT_EQ(decodeAll(later, bytes).text, std::u16string(1, static_cast<char16_t>(0x3015 + 1)));
    const PDFFontInfo laterEmbedded{PDFValue(font)};
    EXPECT_EQ(decodeAll(laterEmbedded, bytes).text,
              std::u16string(1, static_cast<char16_t>(0x3015 + 1)));
}

TEST(PDFFontInfoTest, StoppedRunGivesUpTheCIDTableOfAnAlreadyReadMap) {
    // A ToUnicode over the whole code space, read whole once by a run that went on: a stopped
    // run finds it read and still gives up making the font's table from it.
    const std::string toUnicode = "1 beginbfrange\n<0000> <FFFF> <3000>\nendbfrange\n";
    const auto bytes = bytesOf(std::string("\x00\x01\xFF\xFF", 4));
    // The second target overflows sixteen bits: 0x3000 + 0xFFFF is 0x12FFF, and the cast keeps
    // 0x2FFF. Taking the last code of the range checks that the table was filled to its end.
    const std::u16string whole = {u'\u3001', static_cast<char16_t>(0x3000 + 0xFFFF)};
    const PDFFontInfo before(compositeFont("Identity-H", {}, {{"ToUnicode", stream(toUnicode)}}));
    // An assertion that ends the test on failure, since the stopped case below means nothing
    // unless the map has first been read whole.
    ASSERT_EQ(decodeAll(before, bytes).text, whole);
    const std::atomic<bool> stop{true};
    const PDFFontInfo stopped(compositeFont("Identity-H", {}, {{"ToUnicode", stream(toUnicode)}}),
                              nullptr, &stop);
    // Two dots, one per two-byte code: giving up loses the characters but leaves the splitting
    // into codes as it was.
    EXPECT_EQ(decodeAll(stopped, bytes).text, u"..");
    const PDFFontInfo later(compositeFont("Identity-H", {}, {{"ToUnicode", stream(toUnicode)}}));
    EXPECT_EQ(decodeAll(later, bytes).text, whole);
}

TEST(PDFFontInfoTest, StoppedRunGivesUpReadingTheProgramsCharacters) {
    test::TinyTrueType program;
    // Gives the program one character, "A" at glyph 1. With Identity-H, no ToUnicode and the
    // Identity ordering, bytes 00 01 are CID 1, and the text can only come from following glyph 1
    // back to "A".
    program.unicode = {{u'A', 1}};
    const PDFDictionary descendant{
        {"Subtype", "CIDFontType2"},
        {"FontDescriptor", PDFDictionary{{"Type", "FontDescriptor"},
                                         {"FontName", "X"},
                                         {"FontFile2", stream(test::writeTinyTrueType(program))}}},
        {"CIDSystemInfo", PDFDictionary{{"Registry", "Adobe"}, {"Ordering", "Identity"}}}};
    const auto bytes = bytesOf(std::string("\x00\x01", 2));
    const PDFFontInfo going(compositeFont("Identity-H", descendant));
    // Shows first that the program does yield "A", so that the dot below can be put down to the
    // stop flag and not to a font that never had a character.
    ASSERT_EQ(decodeAll(going, bytes).text, u"A");
    const std::atomic<bool> stop{true};
    const PDFFontInfo stopped(compositeFont("Identity-H", descendant), nullptr, &stop);
    EXPECT_EQ(decodeAll(stopped, bytes).text, u".");
}

TEST(PDFFontInfoTest, IdentityWithoutAnyMappingShowsDots) {
    PDFDictionary font;
    font = {{"Subtype", "Type0"},
            {"Encoding", "Identity-H"},
            {"DescendantFonts",
             PDFArray{PDFDictionary{{"CIDSystemInfo", PDFDictionary{{"Registry", "Adobe"},
                                                                    {"Ordering", "No.Such"}}}}}}};
    const PDFFontInfo info{PDFValue(font)};
    // The word 0x2200 is CID 34, which the Japan1 collection reads as "A". With an unknown
    // ordering there is no table to look in, so the conversion returns 0, and decodeCode shows
    // that as a dot.
    EXPECT_EQ(info.convertCIDCharacter(0x2200), 0);
    const auto decoded = decodeAll(info, bytesOf(std::string("\x00\x22", 2)));
    EXPECT_EQ(decoded.text, u".");
}

TEST(PDFFontInfoTest, CIDAndEncodingConversionsStayInTheirOwnClass) {
    const PDFFontInfo winAnsi(simpleFont("WinAnsiEncoding"));
    // Each conversion answers 0 for the other kind of font, so a caller can tell that it does not
    // apply: here a simple font is asked for a CID, and further down an Identity font for an
    // encoded byte.
    EXPECT_EQ(winAnsi.convertCIDCharacter(0x4100), 0);
    const std::uint8_t a = 'A';
    EXPECT_EQ(winAnsi.convertEncodingCharacter(&a, 1), u'A');

    const PDFFontInfo identity(
        compositeFont("Identity-H", {}, {{"ToUnicode", stream(kToUnicode)}}));
    EXPECT_EQ(identity.convertEncodingCharacter(&a, 1), 0);
    // The code word carries the first byte low: bytes 01 02 are CID 0x0102.
    EXPECT_EQ(identity.convertCIDCharacter(0x0201), u'\u3042');
    // The same two bytes the other way round mean CID 0x0201, which the ToUnicode does not map. A
    // swapped byte order would make this line and the one above fail together.
    EXPECT_EQ(identity.convertCIDCharacter(0x0102), 0);
}

TEST(PDFFontInfoTest, DifferencesMapNamesToCharacters) {
    // A number sets the current code, and each other element takes that code and moves on by one.
    // After 128 the elements land on 128 uni3042, 129 zzfoo, 130 AE, 131 the empty array and 132
    // Eacute; the closing 65 then goes back and replaces "A" with "Z".
    const PDFValue encoding =
        PDFDictionary{{"BaseEncoding", "WinAnsiEncoding"},
                      {"Differences", PDFArray{"space", 65, "A", "B", 70, "C", 128, "uni3042",
                                               "zzfoo", "AE", PDFArray{}, "Eacute", 65, "Z"}}};
    const PDFFontInfo font(simpleFont(encoding));
    EXPECT_EQ(font.encoding(), PDFFontEncodingWinAnsi);
    struct Row {
        std::uint16_t code;
        char16_t expected;
    };
    const Row rows[] = {
        {0, u' '},   // names before the first number start at code 0
        {65, u'Z'},  // a later name for a code replaces the earlier one
        {66, u'B'},       {67, 0},  {70, u'C'}, {128, u'\u3042'},  // uniXXXX names
        {129, 0},                    // an unknown name gives no character
        {130, u'\u00C6'}, {131, 0},  // a non-name element takes up a code
        {132, u'\u00C9'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // Compared as ints so that a failure prints plain numbers.
        EXPECT_EQ(static_cast<int>(font.differencesChar(row.code)), static_cast<int>(row.expected));
    }
    // Codes without a Differences entry fall back to the base encoding.
    // WinAnsi has no character at 0x81 either.
    const auto decoded = decodeAll(font, bytesOf("\x41\x43\x80\x81\xE9"));
    EXPECT_EQ(decoded.text, u"ZC\u3042.\u00E9");
}

TEST(PDFFontInfoTest, EncodingDictionaryWithoutBaseEncodingStillAppliesDifferences) {
    // Code 97 gets its character from Differences although the encoding itself counts as unknown.
    // The "b" shows that ASCII still passes through when no base encoding is known.
    const PDFFontInfo font(simpleFont(PDFDictionary{{"Differences", PDFArray{97, "eacute"}}}));
    EXPECT_EQ(font.encoding(), PDFFontEncodingUnknown);
    EXPECT_EQ(decodeAll(font, bytesOf("ab")).text, u"\u00E9b");
}

TEST(PDFFontInfoTest, OwnEncodingDecidesWhatToUnicodeAndDifferencesLeaveFromAnyThread) {
    std::ifstream in("/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1", std::ios::binary);
    ASSERT_TRUE(in.good()) << "fonts-urw-base35 is needed";
    const std::string type1((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Symbolic, Differences without a base encoding: the program's built-in (standard)
    // encoding decides the codes that ToUnicode and Differences leave.
    PDFDictionary font =
        *simpleFont(PDFDictionary{{"Differences", PDFArray{66, "C", 200, "zzz"}}}).dictionary();
    // simpleFont has already set Subtype to TrueType, and emplace would leave that value in place,
    // so it has to be assigned. The entries added below are new keys, for which emplace is enough.
    font.insert_or_assign("Subtype", "Type1");
    font.emplace(
        "FontDescriptor",
        PDFDictionary{{"Type", "FontDescriptor"}, {"Flags", 4}, {"FontFile", stream(type1)}});
    font.emplace("ToUnicode", stream("1 beginbfchar\n<41> <00DF>\nendbfchar\n"));
    const PDFFontInfo info{PDFValue(font)};
    // ToUnicode, Differences, an unknown Differences name, the program's "a", its "fi" ligature
    // (two units) and a code its encoding leaves empty.
    const auto bytes = bytesOf(
        "AB\xC8"
        "a\xAE\x01");
    const std::u16string expected = u"\u00DFC.afi.";
    // The program is read by whichever thread first decodes a code that needs it.
    std::vector<std::u16string> results(4);
    {
        // The enclosing block is what makes the results readable: each jthread joins when the
        // vector is destroyed at its end, so the writes are finished before the comparison below.
        std::vector<std::jthread> threads;
        for (auto& result : results) {
            threads.emplace_back([&] { result = decodeAll(info, bytes).text; });
        }
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, expected);
    }
    EXPECT_EQ(decodeAll(info, bytes).text, expected);
}

TEST(PDFFontInfoTest, EncodingValuesOfOtherKindsGiveUnknown) {
    // Covers null, a number, a stream and an array. The array holds a valid encoding name, which
    // must not be picked out of it.
    const PDFValue values[] = {PDFValue(), PDFValue(12), PDFValue(stream("/CIDInit")),
                               PDFValue(PDFArray{"WinAnsiEncoding"})};
    for (const auto& value : values) {
        EXPECT_EQ(PDFFontInfo::encodingFromEncodingName(&value), PDFFontEncodingUnknown);
        // For the null value simpleFont leaves the Encoding entry out, so this also covers the
        // missing key; the other values reach the constructor as they are.
        const PDFFontInfo font(simpleFont(value));
        EXPECT_EQ(font.encoding(), PDFFontEncodingUnknown);
    }
    EXPECT_EQ(PDFFontInfo::encodingFromEncodingName(nullptr), PDFFontEncodingUnknown);
}

TEST(PDFFontInfoTest, SimpleFontToUnicodeDecidesBeforeTheEncoding) {
    const std::string cmap =
        "1 beginbfchar\n<41> <00DF>\nendbfchar\n1 beginbfrange\n<61> <62> <0066>\nendbfrange\n";
    // Code 97 appears in both sources on purpose: the ToUnicode range gives "f" and Differences
    // gives "Q", and "f" must win. Code 66 is only in Differences and becomes "C", while 98 is the
    // second code of the range, 0066 + 1, or "g".
    PDFDictionary font = *simpleFont(PDFDictionary{{"BaseEncoding", "WinAnsiEncoding"},
                                                   {"Differences", PDFArray{66, "C", 97, "Q"}}})
                              .dictionary();
    font.emplace("ToUnicode", stream(cmap));
    const PDFFontInfo info{PDFValue(font)};
    EXPECT_EQ(decodeAll(info, bytesOf("ABab\xE9")).text,
              u"\u00DF"
              "Cfg\u00E9");
    const std::uint8_t a = 'A';
    // The single-character conversion has to follow the same order as decodeCode, with ToUnicode
    // ahead of WinAnsi's own "A".
    EXPECT_EQ(info.convertEncodingCharacter(&a, 1), u'\u00DF');
}

TEST(PDFFontInfoTest, OrientationAndCIDFlagReachTheMetrics) {
    struct Row {
        const char* encoding;
        bool vertical;
        // True for the Identity encodings alone. It is separate from widthsByCID, since a Japanese
        // encoding such as EUC-H is not a CID mapping although its widths are still looked up by
        // CID.
        bool cid;
        // The metrics look widths up by CID: the Identity encodings, and the Japanese ones
        // for a font of their own collection.
        bool widthsByCID;
        const char* ordering = "Japan1";
    };
    // Rows that name no ordering use the default Japan1. The last two pair a Japanese encoding
    // with a font of another collection, whose CIDs number different characters, so widths must
    // not be looked up by CID there.
    const Row rows[] = {{"90msp-RKSJ-V", true, false, true},
                        {"90ms-RKSJ-V", true, false, true},
                        {"Identity-V", true, true, true},
                        {"Identity-H", false, true, true},
                        {"EUC-H", false, false, true},
                        {"UniJIS-UCS2-H", false, false, true},
                        {"UniJIS-UCS2-HW-V", true, false, true},
                        {"UniJIS-UCS2-H", false, false, false, "GB1"},
                        {"90ms-RKSJ-H", false, false, false, "Korea1"}};
    for (const auto& row : rows) {
        // The ordering is part of the trace because UniJIS-UCS2-H appears twice with different
        // expectations.
        SCOPED_TRACE(std::string(row.encoding) + " " + row.ordering);
        const PDFFontInfo font(compositeFont(
            row.encoding, PDFDictionary{{"CIDSystemInfo", PDFDictionary{{"Registry", "Adobe"},
                                                                        {"Ordering", row.ordering},
                                                                        {"Supplement", 6}}}}));
        EXPECT_EQ(font.isVertical(), row.vertical);
        EXPECT_EQ(font.isCIDMapping(), row.cid);
        // Ends the test if there are no metrics, as the next two lines dereference the pointer.
        ASSERT_NE(font.glyphInfo(), nullptr);
        EXPECT_EQ(font.glyphInfo()->isVertical(), row.vertical);
        EXPECT_EQ(font.glyphInfo()->isCIDFont(), row.widthsByCID);
    }
}

TEST(PDFFontInfoTest, FontSizeIsKeptAsGiven) {
    PDFFontInfo font(simpleFont("WinAnsiEncoding"));
    font.setFontSize(9.96);  // no descriptor, no standard name: no metrics, nothing to forward
    EXPECT_EQ(font.glyphInfo(), nullptr);

    // A standard font name is enough to get metrics without any descriptor.
    PDFFontInfo helvetica(
        PDFDictionary{{"BaseFont", "Helvetica"}, {"Encoding", "WinAnsiEncoding"}});
    ASSERT_NE(helvetica.glyphInfo(), nullptr);
    helvetica.setFontSize(0.5);
    // The width is 667 thousandths of the font size, so 0.3335 at size 0.5. The second size must
    // scale the unscaled width again, giving about 6.643 at 9.96, and not build on the earlier
    // result; a size below 1 is used without rounding.
    EXPECT_DOUBLE_EQ(helvetica.glyphInfo()->width('A'), 667 / 1000.0 * 0.5);
    helvetica.setFontSize(9.96);
    EXPECT_DOUBLE_EQ(helvetica.glyphInfo()->width('A'), 667 / 1000.0 * 9.96);
}

}  // namespace
}  // namespace qm
