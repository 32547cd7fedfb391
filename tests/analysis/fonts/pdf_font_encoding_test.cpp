/*
 * Checks how encoding names map to numbers and properties, how many bytes a character code takes,
 * and how bytes decode to a UTF-16 unit. The first tests compare fixed rows with the encoding
 * functions and with decodeFirst, where 0 stands for no character. Two further tests use
 * independent sources: ICU converters for the Japanese, Shift-JIS single-byte and MacRoman tables,
 * and the codes in the Helvetica AFM for the standard table. Both also count what they compared,
 * so a run that decodes or reads next to nothing fails.
 */
#include "analysis/fonts/pdf_font_encoding.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fonts/glyph_name_tables.h"
#include "analysis/fonts/pdf_character_sets.h"

namespace qm {
namespace {

// Takes ints so that hexadecimal values and character literals such as '(' can share one list. The
// cast keeps the low eight bits, so the values should lie between 0 and 255.
std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return bytes;
}

TEST(PDFFontEncodingTest, NamesSettleTheEncodingAndItsProperties) {
    struct Row {
        const char* name;
        std::int32_t encoding;
        bool vertical;
        PDFCharacterSet set;
    };
    // The numbers are part of the contract, as the tests of the glyph-name lookup pass the same
    // integers directly. Several encodings share a character set: MacExpertEncoding uses MacRoman,
    // and both Identity encodings report Ascii. Names that are not recognised, such as one with a
    // trailing space or different case, all give 0.
    const Row rows[] = {
        {"WinAnsiEncoding", 1, false, PDFCharacterSet::WinAnsi},
        {"MacRomanEncoding", 2, false, PDFCharacterSet::MacRoman},
        {"MacExpertEncoding", 3, false, PDFCharacterSet::MacRoman},
        {"PDFDocEncoding", 4, false, PDFCharacterSet::PDFDoc},
        {"Identity-H", 5, false, PDFCharacterSet::Ascii},
        {"Identity-V", 6, true, PDFCharacterSet::Ascii},
        {"83pv-RKSJ-H", 7, false, PDFCharacterSet::ShiftJis},
        {"90ms-RKSJ-H", 8, false, PDFCharacterSet::ShiftJis},
        {"90ms-RKSJ-V", 9, true, PDFCharacterSet::ShiftJis},
        {"90msp-RKSJ-H", 10, false, PDFCharacterSet::ShiftJis},
        {"90msp-RKSJ-V", 11, true, PDFCharacterSet::ShiftJis},
        {"90pv-RKSJ-H", 12, false, PDFCharacterSet::ShiftJis},
        {"Add-RKSJ-H", 13, false, PDFCharacterSet::ShiftJis},
        {"Add-RKSJ-V", 14, true, PDFCharacterSet::ShiftJis},
        {"EUC-H", 15, false, PDFCharacterSet::EucJp},
        {"EUC-V", 16, true, PDFCharacterSet::EucJp},
        {"Ext-RKSJ-H", 17, false, PDFCharacterSet::ShiftJis},
        {"Ext-RKSJ-V", 18, true, PDFCharacterSet::ShiftJis},
        {"H", 19, false, PDFCharacterSet::Iso2022Jp},
        {"V", 20, true, PDFCharacterSet::Iso2022Jp},
        {"UniJIS-UCS2-H", 21, false, PDFCharacterSet::Utf16Be},
        {"UniJIS-UCS2-V", 22, true, PDFCharacterSet::Utf16Be},
        {"UniJIS-UCS2-HW-H", 23, false, PDFCharacterSet::Utf16Be},
        {"UniJIS-UCS2-HW-V", 24, true, PDFCharacterSet::Utf16Be},
        {"UniJIS-UTF16-H", 25, false, PDFCharacterSet::Utf16Be},
        {"UniJIS-UTF16-V", 26, true, PDFCharacterSet::Utf16Be},
        // Names are compared exactly.
        {"", 0, false, PDFCharacterSet::Ascii},
        {"StandardEncoding", 0, false, PDFCharacterSet::Ascii},
        {"winansiencoding", 0, false, PDFCharacterSet::Ascii},
        {"Identity-H ", 0, false, PDFCharacterSet::Ascii},
        {"v", 0, false, PDFCharacterSet::Ascii},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::int32_t encoding = pdfFontEncodingFromName(row.name);
        EXPECT_EQ(encoding, row.encoding);
        EXPECT_EQ(pdfIsVerticalEncoding(encoding), row.vertical);
        EXPECT_EQ(pdfCharacterSetOf(encoding), row.set);
        // Only the two Identity encodings, 5 and 6, count as CID mappings. The line below does the
        // same for H and V, 19 and 20, which are the rows with the Iso2022Jp set.
        EXPECT_EQ(pdfIsCIDMappingEncoding(encoding), encoding == 5 || encoding == 6);
        EXPECT_EQ(pdfIsEscapeSequenceEncoding(encoding), encoding == 19 || encoding == 20);
        // Zero is shared by all unrecognised names, so it cannot be turned back into the name it
        // came from.
        if (encoding != 0) {
            EXPECT_EQ(pdfFontEncodingName(encoding), row.name);
        }
    }
}

TEST(PDFFontEncodingTest, ValuesOutsideTheEnumerationActAsUnknown) {
    // Under a Shift-JIS encoding these two bytes give a count of 1, so the 0 expected below shows
    // that an unknown value is not handled as a double-byte encoding.
    const std::uint8_t lead[] = {0x81, 0x40};
    // 26 is the highest number in use, so 27 is the first value past the end and -1 the first one
    // below the start.
    for (const std::int32_t value : {-1, 27, 1000}) {
        EXPECT_FALSE(pdfIsVerticalEncoding(value));
        EXPECT_EQ(pdfCharacterSetOf(value), PDFCharacterSet::Ascii);
        EXPECT_EQ(pdfByteCount(value, lead, 2), 0);
        EXPECT_TRUE(pdfFontEncodingName(value).empty());
    }
}

TEST(PDFFontEncodingTest, ByteCountsPerEncodingClass) {
    struct Row {
        const char* what;
        std::int32_t encoding;
        std::vector<std::uint8_t> bytes;
        std::int32_t count;
    };
    // For most encodings the count is the number of bytes that follow the first one: 81 40 gives 1
    // and 8F B0 A1 gives 2. With H and V the values 3 to 8 tell which escape sequence was found
    // and are not lengths: ESC ( B gives 3, ESC $ B gives 6, and an unknown or shortened escape
    // gives 8. A lead byte at the end gives 0, yet 8F with one byte after it still gives 2, so a
    // caller has to compare the count with the bytes it has left.
    const Row rows[] = {
        {"single-byte encoding", PDFFontEncodingWinAnsi, bytesOf({0x81, 0x40}), 0},
        {"identity counts single bytes", PDFFontEncodingIdentityH, bytesOf({0x01, 0x02}), 0},
        {"sjis first lead", PDFFontEncoding90msRKSJH, bytesOf({0x81, 0x40}), 1},
        {"sjis last low lead", PDFFontEncoding90msRKSJV, bytesOf({0x9F, 0x40}), 1},
        {"sjis half-width kana", PDFFontEncoding90msRKSJH, bytesOf({0xA0, 0x40}), 0},
        {"sjis high lead", PDFFontEncodingExtRKSJV, bytesOf({0xEF, 0x40}), 1},
        {"sjis user-defined lead", PDFFontEncodingAddRKSJH, bytesOf({0xF0, 0x40}), 1},
        {"sjis extension lead", PDFFontEncoding90msRKSJH, bytesOf({0xFA, 0x40}), 1},
        {"sjis last lead", PDFFontEncoding90msRKSJH, bytesOf({0xFC, 0x4B}), 1},
        {"sjis past the leads", PDFFontEncoding90msRKSJH, bytesOf({0xFD, 0x40}), 0},
        {"sjis ascii", PDFFontEncoding83pvRKSJH, bytesOf({0x41, 0x42}), 0},
        {"sjis lead at the end", PDFFontEncoding90msRKSJH, bytesOf({0x82}), 0},
        {"euc lead", PDFFontEncodingEUCH, bytesOf({0xA4, 0xA2}), 1},
        {"euc last lead", PDFFontEncodingEUCV, bytesOf({0xFE, 0xA1}), 1},
        {"euc 0xFF", PDFFontEncodingEUCH, bytesOf({0xFF, 0xA1}), 0},
        {"euc kana", PDFFontEncodingEUCH, bytesOf({0x8E, 0xB1}), 1},
        {"euc three bytes", PDFFontEncodingEUCH, bytesOf({0x8F, 0xB0, 0xA1}), 2},
        {"euc three-byte lead with one more", PDFFontEncodingEUCH, bytesOf({0x8F, 0xB0}), 2},
        {"euc lead at the end", PDFFontEncodingEUCH, bytesOf({0xA4}), 0},
        {"iso ascii", PDFFontEncodingH, bytesOf({0x1B, '(', 'B'}), 3},
        {"iso roman", PDFFontEncodingV, bytesOf({0x1B, '(', 'J'}), 4},
        {"iso 1978", PDFFontEncodingH, bytesOf({0x1B, '$', '@'}), 5},
        {"iso 1983", PDFFontEncodingH, bytesOf({0x1B, '$', 'B', 0x24, 0x22}), 6},
        {"iso 0212", PDFFontEncodingH, bytesOf({0x1B, '$', '(', 'D'}), 7},
        {"iso unknown escape", PDFFontEncodingH, bytesOf({0x1B, '$', 'Z'}), 8},
        {"iso escape cut short", PDFFontEncodingH, bytesOf({0x1B, '('}), 8},
        {"iso 0212 cut short", PDFFontEncodingH, bytesOf({0x1B, '$', '('}), 8},
        {"iso no escape", PDFFontEncodingH, bytesOf({0x24, 0x22}), 0},
        {"utf-16", PDFFontEncodingUniJISUCS2H, bytesOf({0x30, 0x42}), 1},
        {"utf-16 odd end", PDFFontEncodingUniJISUTF16V, bytesOf({0x30}), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(pdfByteCount(row.encoding, row.bytes.data(),
                               static_cast<std::int64_t>(row.bytes.size())),
                  row.count);
    }
    // A null pointer gives 0 even though the length claims two bytes.
    EXPECT_EQ(pdfByteCount(PDFFontEncoding90msRKSJH, nullptr, 2), 0);
}

TEST(PDFCharacterSetsTest, DecodesOneCharacterPerSet) {
    struct Row {
        const char* what;
        PDFCharacterSet set;
        std::vector<std::uint8_t> bytes;
        char16_t expected;
    };
    // Truncated input, unassigned codes and an escape sequence with nothing after it all expect 0.
    // The result is one UTF-16 unit, so the pair D8 3D DE 00 gives only its high half, D83D, while
    // either half alone gives 0. The standard table has fi as the single character U+FB01, unlike
    // the glyph-name table, which spells it with two letters.
    const Row rows[] = {
        {"ascii letter", PDFCharacterSet::Ascii, bytesOf({0x41}), u'A'},
        {"ascii high byte", PDFCharacterSet::Ascii, bytesOf({0xE9}), 0},
        {"winansi letter", PDFCharacterSet::WinAnsi, bytesOf({0x41}), u'A'},
        {"winansi e acute", PDFCharacterSet::WinAnsi, bytesOf({0xE9}), u'\u00E9'},
        {"winansi euro", PDFCharacterSet::WinAnsi, bytesOf({0x80}), u'\u20AC'},
        {"winansi quote", PDFCharacterSet::WinAnsi, bytesOf({0x93}), u'\u201C'},
        {"winansi unassigned", PDFCharacterSet::WinAnsi, bytesOf({0x81}), 0},
        {"macroman e acute", PDFCharacterSet::MacRoman, bytesOf({0x8E}), u'\u00E9'},
        {"macroman A ring", PDFCharacterSet::MacRoman, bytesOf({0x81}), u'\u00C5'},
        {"standard quoteright", PDFCharacterSet::Standard, bytesOf({0x27}), u'\u2019'},
        {"standard fi", PDFCharacterSet::Standard, bytesOf({0xAE}), u'\uFB01'},
        {"standard AE", PDFCharacterSet::Standard, bytesOf({0xE1}), u'\u00C6'},
        {"standard unassigned", PDFCharacterSet::Standard, bytesOf({0xC0}), 0},
        {"pdfdoc bullet", PDFCharacterSet::PDFDoc, bytesOf({0x80}), u'\u2022'},
        {"pdfdoc euro", PDFCharacterSet::PDFDoc, bytesOf({0xA0}), u'\u20AC'},
        {"pdfdoc breve", PDFCharacterSet::PDFDoc, bytesOf({0x18}), u'\u02D8'},
        {"pdfdoc e acute", PDFCharacterSet::PDFDoc, bytesOf({0xE9}), u'\u00E9'},
        {"pdfdoc unassigned", PDFCharacterSet::PDFDoc, bytesOf({0x9F}), 0},
        {"cp932 hiragana a", PDFCharacterSet::ShiftJis, bytesOf({0x82, 0xA0}), u'\u3042'},
        {"cp932 backslash", PDFCharacterSet::ShiftJis, bytesOf({0x5C}), u'\\'},
        {"cp932 tilde", PDFCharacterSet::ShiftJis, bytesOf({0x7E}), u'~'},
        {"cp932 half-width ka", PDFCharacterSet::ShiftJis, bytesOf({0xB6}), u'\uFF76'},
        {"cp932 NEC row 13", PDFCharacterSet::ShiftJis, bytesOf({0x87, 0x40}), u'\u2460'},
        {"cp932 lead alone", PDFCharacterSet::ShiftJis, bytesOf({0x82}), 0},
        {"euc hiragana a", PDFCharacterSet::EucJp, bytesOf({0xA4, 0xA2}), u'\u3042'},
        {"euc kana", PDFCharacterSet::EucJp, bytesOf({0x8E, 0xB6}), u'\uFF76'},
        {"euc jis x 0212", PDFCharacterSet::EucJp, bytesOf({0x8F, 0xB0, 0xA1}), u'\u4E02'},
        {"euc three-byte lead cut", PDFCharacterSet::EucJp, bytesOf({0x8F, 0xB0}), 0},
        {"euc lead alone", PDFCharacterSet::EucJp, bytesOf({0xA4}), 0},
        {"iso-2022-jp kanji", PDFCharacterSet::Iso2022Jp, bytesOf({0x1B, '$', 'B', 0x24, 0x22}),
         u'\u3042'},
        {"iso-2022-jp roman yen", PDFCharacterSet::Iso2022Jp, bytesOf({0x1B, '(', 'J', 0x5C}),
         u'\u00A5'},
        {"iso-2022-jp plain ascii", PDFCharacterSet::Iso2022Jp, bytesOf({0x41}), u'A'},
        {"iso-2022-jp escape alone", PDFCharacterSet::Iso2022Jp, bytesOf({0x1B, '$', 'B'}), 0},
        {"utf-16be", PDFCharacterSet::Utf16Be, bytesOf({0x30, 0x42}), u'\u3042'},
        {"utf-16be pair", PDFCharacterSet::Utf16Be, bytesOf({0xD8, 0x3D, 0xDE, 0x00}), 0xD83D},
        {"utf-16be lone high", PDFCharacterSet::Utf16Be, bytesOf({0xD8, 0x3D}), 0},
        {"utf-16be lone low", PDFCharacterSet::Utf16Be, bytesOf({0xDE, 0x00}), 0},
        {"utf-16be odd", PDFCharacterSet::Utf16Be, bytesOf({0x30}), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Comparing as int makes a failure print the code as a number, and 0 stays readable as "no
        // character".
        EXPECT_EQ(static_cast<int>(PDFCharacterSets::decodeFirst(row.set, row.bytes)),
                  static_cast<int>(row.expected));
    }
}

// The first character of the bytes converted alone by a converter that stops at the first
// byte it cannot decode; 0 when it stops or gives nothing.
char16_t convertAlone(const char* converterName, const std::vector<std::uint8_t>& bytes) {
    // ICU functions do nothing when the status they receive already holds a failure, so it has to
    // start as U_ZERO_ERROR and can then be passed from call to call.
    UErrorCode status = U_ZERO_ERROR;
    // The smart pointer closes the converter on every return path. If the open fails it holds
    // null, and ucnv_close is not called.
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(
        ucnv_open(converterName, &status), &ucnv_close);
    if (U_FAILURE(status)) {
        return 0;
    }
    // By default ICU replaces undecodable bytes with a substitution character and reports success.
    // The stop callback turns them into a failing status, which becomes 0 at the end.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    UChar target[8] = {};
    // A new converter is opened for every call, so no shift state or half-read character carries
    // over from one code to the next. The bytes are treated as the complete input, so a lead byte
    // alone is an error and does not wait for more.
    const int32_t length =
        ucnv_toUChars(converter.get(), target, 8, reinterpret_cast<const char*>(bytes.data()),
                      static_cast<int32_t>(bytes.size()), &status);
    // The status is checked before the length, since a failed conversion can still report units it
    // had written. A zero byte converts successfully to U+0000, which cannot be told from a
    // failure here; both sides of the comparison then expect 0.
    return U_SUCCESS(status) && length > 0 ? static_cast<char16_t>(target[0]) : 0;
}

// The Japanese tables are made in bulk; each entry must be what the converter gives the code
// on its own, unassigned and malformed codes included.
TEST(PDFCharacterSetsTest, JapaneseTablesMatchCodesConvertedAlone) {
    struct Row {
        const char* converter;
        PDFCharacterSet set;
        std::vector<int> prefix;
        int firstLow, firstHigh, secondLow, secondHigh;
    };
    // Each row spans a rectangle of first and second bytes after an optional prefix. The Shift-JIS
    // leads are split in two because A0 to DF are not lead bytes: 31 + 29 leads with 189 second
    // bytes each make 11340 codes. The second bytes include 7F, which is no valid trail byte, so
    // malformed codes are covered. EUC-JP adds 94 x 94 = 8836 codes, 63 kana after 8E, and another
    // 8836 after the prefix 8F.
    const Row rows[] = {
        {"windows-31j", PDFCharacterSet::ShiftJis, {}, 0x81, 0x9F, 0x40, 0xFC},
        {"windows-31j", PDFCharacterSet::ShiftJis, {}, 0xE0, 0xFC, 0x40, 0xFC},
        {"EUC-JP", PDFCharacterSet::EucJp, {}, 0xA1, 0xFE, 0xA1, 0xFE},
        {"EUC-JP", PDFCharacterSet::EucJp, {}, 0x8E, 0x8E, 0xA1, 0xDF},
        {"EUC-JP", PDFCharacterSet::EucJp, {0x8F}, 0xA1, 0xFE, 0xA1, 0xFE},
    };
    int decoded = 0;
    for (const auto& row : rows) {
        for (int first = row.firstLow; first <= row.firstHigh; ++first) {
            for (int second = row.secondLow; second <= row.secondHigh; ++second) {
                std::vector<std::uint8_t> bytes(row.prefix.begin(), row.prefix.end());
                bytes.push_back(static_cast<std::uint8_t>(first));
                bytes.push_back(static_cast<std::uint8_t>(second));
                const char16_t expected = convertAlone(row.converter, bytes);
                // A fatal assertion, so a wrong table stops at its first bad code instead of
                // printing thousands of failures.
                ASSERT_EQ(static_cast<int>(PDFCharacterSets::decodeFirst(row.set, bytes)),
                          static_cast<int>(expected))
                    << row.converter << " " << first << " " << second;
                // Counts just the codes that ICU can decode. The rows above try 29075 codes in
                // total, and more than 15000 of them must have a character.
                decoded += expected != 0 ? 1 : 0;
            }
        }
    }
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and the loop would
    // not end. Shift-JIS lead bytes are included: alone they are incomplete, so both sides give 0.
    for (int byte = 0; byte < 256; ++byte) {
        const std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(byte)};
        EXPECT_EQ(
            static_cast<int>(PDFCharacterSets::decodeByte(PDFCharacterSet::ShiftJis, bytes[0])),
            static_cast<int>(convertAlone("windows-31j", bytes)))
            << byte;
        EXPECT_EQ(
            static_cast<int>(PDFCharacterSets::decodeByte(PDFCharacterSet::MacRoman, bytes[0])),
            static_cast<int>(convertAlone("macintosh", bytes)))
            << byte;
    }
    // Most codes of both character sets are assigned; a table of zeros cannot pass.
    EXPECT_GT(decoded, 15000);
}

// Every character of the Helvetica AFM sits at its standard-encoding code; the table must
// give each code the character of the glyph's name.
TEST(PDFCharacterSetsTest, StandardTableAgreesWithTheBundledAFMCodes) {
    std::ifstream in(std::string(QM_SOURCE_RESOURCES_DIR) + "/afm/Helvetica.afm");
    // Without the file the reading loop would not run at all, so the test ends here with a clear
    // cause.
    ASSERT_TRUE(in.good());
    // The glyph-name table spells ligatures out; these are their single characters.
    std::map<std::string_view, std::u16string_view> text = {
        {"OE", u"\u0152"}, {"oe", u"\u0153"}, {"fi", u"\uFB01"}, {"fl", u"\uFB02"}};
    for (const auto& row : glyph_tables::kStandardRows) {
        text.emplace(row.name, row.text);
    }
    std::string line;
    int checked = 0;
    // Marks the codes that the AFM assigns, so that the final loop can check the remaining ones
    // for 0.
    bool standardCodes[256] = {};
    while (std::getline(in, line)) {
        int code = -1;
        char name[64] = {};
        // "C 65 ; WX 667 ; N A" gives code 65 and the name "A". The width is read with %*d, which
        // stores nothing and is not counted, so a full match returns 2. %63s leaves room for the
        // terminating zero in the 64 bytes. Header and kerning lines do not match, and glyphs
        // without a code have -1; both are skipped.
        if (std::sscanf(line.c_str(), "C %d ; WX %*d ; N %63s", &code, name) != 2 || code < 0) {
            continue;
        }
        SCOPED_TRACE(name);
        const auto it = text.find(name);
        // Fatal, because the iterator is dereferenced next. It also means that every encoded glyph
        // of the AFM needs a row in the glyph-name table.
        ASSERT_NE(it, text.end());
        // Only the first unit of the text is compared, which is the whole character once the
        // ligatures have been replaced by their single characters above.
        EXPECT_EQ(static_cast<int>(PDFCharacterSets::decodeByte(PDFCharacterSet::Standard,
                                                                static_cast<std::uint8_t>(code))),
                  static_cast<int>(it->second[0]));
        standardCodes[code] = true;
        ++checked;
    }
    // Fails if the line format no longer matches the pattern, in which case the loop would skip
    // every line and compare nothing.
    EXPECT_GT(checked, 140);
    // Codes the AFM leaves out are unassigned in the table too (control codes aside).
    for (int code = 0x80; code < 256; ++code) {
        if (!standardCodes[code]) {
            EXPECT_EQ(PDFCharacterSets::decodeByte(PDFCharacterSet::Standard,
                                                   static_cast<std::uint8_t>(code)),
                      0)
                << code;
        }
    }
}

}  // namespace
}  // namespace qm
