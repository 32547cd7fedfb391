/*
 * Finds the first UTF-16 unit that a byte string stands for in a given character set, with 0 for
 * no character. The Latin sets are answered from tables that are built once, out of ICU
 * conversions and the short override lists, and the Japanese sets from compiled-in tables.
 * decodeByte and decodeFirst pass the sets they do not handle to each other, so each set needs a
 * case in one of them, or the two would call each other without end.
 */
#include "analysis/fonts/pdf_character_sets.h"

#include <array>
#include <span>
#include <vector>

#include "analysis/cmaps/icu_conversion.h"
#include "analysis/cmaps/japanese_code_tables.h"
#include "platform/utf8.h"

namespace qm {

namespace {

using ByteTable = std::array<char16_t, 256>;

// The standard Latin encoding above ASCII; its printable ASCII part differs in two places.
constexpr std::pair<std::uint8_t, char16_t> kStandardHigh[] = {
    {0x27, 0x2019}, {0x60, 0x2018}, {0xA1, 0x00A1}, {0xA2, 0x00A2}, {0xA3, 0x00A3}, {0xA4, 0x2044},
    {0xA5, 0x00A5}, {0xA6, 0x0192}, {0xA7, 0x00A7}, {0xA8, 0x00A4}, {0xA9, 0x0027}, {0xAA, 0x201C},
    {0xAB, 0x00AB}, {0xAC, 0x2039}, {0xAD, 0x203A}, {0xAE, 0xFB01}, {0xAF, 0xFB02}, {0xB1, 0x2013},
    {0xB2, 0x2020}, {0xB3, 0x2021}, {0xB4, 0x00B7}, {0xB6, 0x00B6}, {0xB7, 0x2022}, {0xB8, 0x201A},
    {0xB9, 0x201E}, {0xBA, 0x201D}, {0xBB, 0x00BB}, {0xBC, 0x2026}, {0xBD, 0x2030}, {0xBF, 0x00BF},
    {0xC1, 0x0060}, {0xC2, 0x00B4}, {0xC3, 0x02C6}, {0xC4, 0x02DC}, {0xC5, 0x00AF}, {0xC6, 0x02D8},
    {0xC7, 0x02D9}, {0xC8, 0x00A8}, {0xCA, 0x02DA}, {0xCB, 0x00B8}, {0xCD, 0x02DD}, {0xCE, 0x02DB},
    {0xCF, 0x02C7}, {0xD0, 0x2014}, {0xE1, 0x00C6}, {0xE3, 0x00AA}, {0xE8, 0x0141}, {0xE9, 0x00D8},
    {0xEA, 0x0152}, {0xEB, 0x00BA}, {0xF1, 0x00E6}, {0xF5, 0x0131}, {0xF8, 0x0142}, {0xF9, 0x00F8},
    {0xFA, 0x0153}, {0xFB, 0x00DF},
};

// PDFDocEncoding where it differs from Latin-1.
constexpr std::pair<std::uint8_t, char16_t> kPDFDocSpecial[] = {
    {0x18, 0x02D8}, {0x19, 0x02C7}, {0x1A, 0x02C6}, {0x1B, 0x02D9}, {0x1C, 0x02DD}, {0x1D, 0x02DB},
    {0x1E, 0x02DA}, {0x1F, 0x02DC}, {0x80, 0x2022}, {0x81, 0x2020}, {0x82, 0x2021}, {0x83, 0x2026},
    {0x84, 0x2014}, {0x85, 0x2013}, {0x86, 0x0192}, {0x87, 0x2044}, {0x88, 0x2039}, {0x89, 0x203A},
    {0x8A, 0x2212}, {0x8B, 0x2030}, {0x8C, 0x201E}, {0x8D, 0x201C}, {0x8E, 0x201D}, {0x8F, 0x2018},
    {0x90, 0x2019}, {0x91, 0x201A}, {0x92, 0x2122}, {0x93, 0xFB01}, {0x94, 0xFB02}, {0x95, 0x0141},
    {0x96, 0x0152}, {0x97, 0x0160}, {0x98, 0x0178}, {0x99, 0x017D}, {0x9A, 0x0131}, {0x9B, 0x0142},
    {0x9C, 0x0153}, {0x9D, 0x0161}, {0x9E, 0x017E}, {0xA0, 0x20AC},
};

bool isLatinControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// In ascending order, because the converted results are indexed by byte value.
std::vector<std::uint8_t> allBytes() {
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        bytes[b] = static_cast<std::uint8_t>(b);
    }
    return bytes;
}

// Built on first use; the Japanese tables are compiled into the program.
struct LatinTables {
    ByteTable winAnsi{};
    ByteTable macRoman{};
    ByteTable standard{};
    ByteTable pdfDoc{};

    // The loop fills all 256 entries of each table first; the override lists must come after it,
    // or their entries would be overwritten.
    LatinTables() {
        const Converter cp1252 = openConverter("windows-1252");
        const Converter mac = openConverter("macintosh");
        const std::vector<std::uint8_t> bytes = allBytes();
        const std::vector<char16_t> ansi = convertEach(cp1252.get(), bytes, 1);
        const std::vector<char16_t> roman = convertEach(mac.get(), bytes, 1);
        for (unsigned b = 0; b < 256; ++b) {
            // Code page 1252 leaves five bytes unassigned; ICU passes them through as C1
            // controls.
            winAnsi[b] = b >= 0x80 && isLatinControl(ansi[b]) ? 0 : ansi[b];
            macRoman[b] = roman[b];
            // Bytes below 0x80 start as themselves and the upper half as none. The list then adds
            // its codes and replaces 0x27 and 0x60 with the curly quotes, while an unlisted byte
            // such as 0xA0 stays 0.
            standard[b] = b < 0x80 ? static_cast<char16_t>(b) : 0;
            // Starts from Latin-1, where byte and character are equal, with three bytes left
            // undefined. The list then replaces others: 0xA0 becomes the euro sign, not a no-break
            // space.
            pdfDoc[b] = (b == 0x7F || b == 0x9F || b == 0xAD) ? 0 : static_cast<char16_t>(b);
        }
        for (const auto& [code, c] : kStandardHigh) {
            standard[code] = c;
        }
        for (const auto& [code, c] : kPDFDocSpecial) {
            pdfDoc[code] = c;
        }
    }
};

const LatinTables& latinTables() {
    static const LatinTables built;
    return built;
}

// Shift_JIS (code page 932): one byte, or a lead byte and a trail byte.
char16_t decodeShiftJis(std::span<const std::uint8_t> bytes) {
    // The caller guarantees at least one byte.
    const std::uint8_t first = bytes[0];
    int lead = -1;
    if (first >= 0x81 && first <= 0x9F) {
        lead = first - 0x81;
    } else if (first >= 0xE0 && first <= 0xFC) {
        // The second lead range continues after the 31 rows of the first, so 0x9F is row 30, 0xE0
        // is row 31 and 0xFC is row 59.
        lead = first - 0xE0 + (0x9F - 0x81 + 1);
    }
    if (lead < 0) {
        return kShiftJisSingles[first];
    }
    // A missing or impossible trail byte gives no character. The test also keeps the column
    // between 0 and 188.
    if (bytes.size() < 2 || bytes[1] < 0x40 || bytes[1] > 0xFC) {
        return 0;
    }
    return kShiftJisPairs[lead][bytes[1] - 0x40];
}

// The range has 94 values, so subtracting 0xA1 gives a row or column from 0 to 93.
bool isEucByte(std::uint8_t b) {
    return b >= 0xA1 && b <= 0xFE;
}

// A two-byte EUC-JP code: JIS X 0208, or 0x8E and a half-width katakana.
char16_t eucDouble(std::uint8_t first, std::uint8_t second) {
    if (first == 0x8E) {
        // 0x8E lies below the range of isEucByte, so it has to be handled before the general
        // lookup.
        return second >= 0xA1 && second <= 0xDF ? kEucHalfWidthKatakana[second - 0xA1] : 0;
    }
    return isEucByte(first) && isEucByte(second) ? kEucDoubles[first - 0xA1][second - 0xA1] : 0;
}

// The JIS X 0212 code of the two bytes after 0x8F.
char16_t eucTriple(std::uint8_t first, std::uint8_t second) {
    return isEucByte(first) && isEucByte(second) ? kEucTriples[first - 0xA1][second - 0xA1] : 0;
}

char16_t decodeEuc(std::span<const std::uint8_t> bytes) {
    const std::uint8_t first = bytes[0];
    if (first < 0x80) {
        return first;
    }
    // 0x8F announces a three-byte code and is tested before the two-byte case. For an ordinary
    // pair such as 0xA4 0xA2, eucDouble reads row 3, column 1.
    if (first == 0x8F) {
        return bytes.size() < 3 ? 0 : eucTriple(bytes[1], bytes[2]);
    }
    if (bytes.size() < 2) {
        return 0;
    }
    return eucDouble(first, bytes[1]);
}

// JIS X 0201 Roman differs from ASCII in two places.
char16_t jisRoman(std::uint8_t b) {
    if (b == 0x5C) {
        return 0x00A5;
    }
    if (b == 0x7E) {
        return 0x203E;
    }
    return b;
}

// Reads the escape sequences and returns the first character after them.
char16_t decodeIso2022(std::span<const std::uint8_t> bytes) {
    // The mode starts as ASCII, and each escape sequence switches it until a character is reached.
    // 1B 24 42 24 22 selects JIS X 0208, then looks up the pair 24 22.
    enum class Mode { Ascii, Roman, Jis0208, Jis0212 };
    Mode mode = Mode::Ascii;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        if (b == 0x1B) {
            const auto rest = bytes.subspan(i + 1);
            // Compares the bytes after the escape byte, checking the length first so that a
            // cut-off sequence does not match. The steps of 3 and 4 below include the escape byte
            // itself.
            auto is = [&rest](std::initializer_list<std::uint8_t> seq) {
                if (rest.size() < seq.size()) {
                    return false;
                }
                std::size_t k = 0;
                for (const auto c : seq) {
                    if (rest[k++] != c) {
                        return false;
                    }
                }
                return true;
            };
            if (is({'(', 'B'})) {
                mode = Mode::Ascii;
                i += 3;
            } else if (is({'(', 'J'})) {
                mode = Mode::Roman;
                i += 3;
            } else if (is({'$', '@'}) || is({'$', 'B'})) {
                mode = Mode::Jis0208;
                i += 3;
            } else if (is({'$', '(', 'D'})) {
                mode = Mode::Jis0212;
                i += 4;
            } else {
                return 0;
            }
            continue;
        }
        // The encoding uses seven bits, so a byte with the high bit set gives no character.
        if (b >= 0x80) {
            return 0;
        }
        switch (mode) {
            case Mode::Ascii:
                return b;
            case Mode::Roman:
                return jisRoman(b);
            case Mode::Jis0208:
            case Mode::Jis0212: {
                if (i + 1 >= bytes.size()) {
                    return 0;
                }
                // A JIS code with the high bits set is the EUC code of the same character, so 24
                // 22 becomes A4 A2 and the EUC tables serve both encodings.
                const auto first = static_cast<std::uint8_t>(b | 0x80);
                const auto second = static_cast<std::uint8_t>(bytes[i + 1] | 0x80);
                return mode == Mode::Jis0208 ? eucDouble(first, second) : eucTriple(first, second);
            }
        }
    }
    // Reached when the input held nothing but escape sequences.
    return 0;
}

char16_t decodeUtf16Be(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) {
        return 0;
    }
    const auto unit = static_cast<char16_t>((bytes[0] << 8) | bytes[1]);
    if (isLowSurrogate(unit)) {
        return 0;
    }
    // A character outside the basic plane gives just its high surrogate: D8 3D DE 00 returns
    // 0xD83D. The low half is still checked, and an unpaired surrogate gives 0.
    if (isHighSurrogate(unit)) {
        if (bytes.size() < 4) {
            return 0;
        }
        const auto low = static_cast<char16_t>((bytes[2] << 8) | bytes[3]);
        return isLowSurrogate(low) ? unit : 0;
    }
    return unit;
}

}  // namespace

char16_t PDFCharacterSets::decodeByte(PDFCharacterSet set, std::uint8_t byte) {
    switch (set) {
        case PDFCharacterSet::Ascii:
            return byte < 0x80 ? byte : 0;
        case PDFCharacterSet::Standard:
            return latinTables().standard[byte];
        case PDFCharacterSet::WinAnsi:
            return latinTables().winAnsi[byte];
        case PDFCharacterSet::MacRoman:
            return latinTables().macRoman[byte];
        case PDFCharacterSet::PDFDoc:
            return latinTables().pdfDoc[byte];
        default:
            // A single byte is enough for one-byte codes of the Japanese sets; a lone lead byte,
            // or half a UTF-16 unit, gives 0.
            return decodeFirst(set, std::span<const std::uint8_t>(&byte, 1));
    }
}

char16_t PDFCharacterSets::decodeFirst(PDFCharacterSet set, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return 0;
    }
    switch (set) {
        case PDFCharacterSet::ShiftJis:
            return decodeShiftJis(bytes);
        case PDFCharacterSet::EucJp:
            return decodeEuc(bytes);
        case PDFCharacterSet::Iso2022Jp:
            return decodeIso2022(bytes);
        case PDFCharacterSet::Utf16Be:
            return decodeUtf16Be(bytes);
        default:
            // The one-byte sets look at the first byte and ignore the rest.
            return decodeByte(set, bytes[0]);
    }
}

// Builds the tables ahead of time, so the first decode does not bear the cost of the ICU
// conversions.
void PDFCharacterSets::prepare() {
    latinTables();
}

}  // namespace qm
