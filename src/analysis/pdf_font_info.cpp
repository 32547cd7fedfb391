/*
 * Works out how the bytes of a PDF font's strings become text, and splits such strings into codes.
 * The constructor reads Encoding, Differences, ToUnicode and the descendant font into one
 * Decoding, fills its lookup tables and then shares it with the glyph info through a callback.
 * decodeCode then takes one code at a time from the front of a byte run and picks the CID,
 * shift-state or plain byte path by the font's encoding. A character value of 0 means "no mapping"
 * in the lookups, and the decode methods turn it into a dot at the end.
 */
#include "analysis/pdf_font_info.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/pdf_bundled_cmap.h"
#include "analysis/pdf_character_sets.h"
#include "analysis/pdf_cmap_parser.h"
#include "analysis/pdf_differences.h"
#include "analysis/pdf_encoding_differences_matching.h"
#include "analysis/pdf_glyph_info_factory.h"

namespace qm {

namespace {

// Code words keep the first byte of a string in the low half, while the CMap tables are keyed with
// it in the high half. The bytes 0x12 0x34 form the code word 0x3412, which becomes the key 0x1234
// here.
std::uint16_t swapBytes(std::uint16_t code) {
    return static_cast<std::uint16_t>((code << 8) | (code >> 8));
}

// Returns 0 alike for a null table, an unmapped key and an empty text, so callers can test one
// value and fall through to their next source. Only the first UTF-16 unit comes back;
// fullCharacter joins surrogate pairs.
char16_t firstUnit(const std::shared_ptr<const PDFCmapTable>& table, std::uint16_t key) {
    if (!table) {
        return 0;
    }
    const auto it = table->find(key);
    return it == table->end() || it->second.empty() ? 0 : it->second[0];
}

// The whole character (a surrogate pair joined) that the table gives the key.
char32_t fullCharacter(const std::shared_ptr<const PDFCmapTable>& table, std::uint16_t key) {
    if (!table) {
        return 0;
    }
    const auto it = table->find(key);
    if (it == table->end() || it->second.empty()) {
        return 0;
    }
    const std::u16string& text = it->second;
    if (text[0] >= 0xD800 && text[0] <= 0xDBFF && text.size() > 1 && text[1] >= 0xDC00 &&
        text[1] <= 0xDFFF) {
        // Each half of the pair carries 10 bits above 0x10000. For 0xD83D 0xDE00 that is 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner falls through and is
        // returned as it stands.
        return 0x10000 + ((static_cast<char32_t>(text[0]) - 0xD800) << 10) + (text[1] - 0xDC00);
    }
    return text[0];
}

// A CMap that fails to parse gives null, which the lookups treat like a font without a table.
std::shared_ptr<const PDFCmapTable> parseUnicodeCMap(std::string_view data) {
    PDFCmapParser parser(data, PDFCmapKindUnicode);
    if (!parser.parse()) {
        return nullptr;
    }
    return parser.parseResult();
}

// `table` when the run's budget holds it; null otherwise.
std::shared_ptr<const PDFCmapTable> withinBudget(std::shared_ptr<const PDFCmapTable> table,
                                                 PDFFontTableBudget* budget) {
    // A null budget means no limit. Otherwise the table is dropped when admit refuses it, and the
    // font then decodes as if it had none.
    if (budget != nullptr && !budget->admit(table)) {
        return nullptr;
    }
    return table;
}

// A ToUnicode table the run's budget holds; not even parsed once the budget is spent.
std::shared_ptr<const PDFCmapTable> budgetedUnicodeCMap(std::string_view data,
                                                        PDFFontTableBudget* budget) {
    if (budget != nullptr && !budget->hasRoom()) {
        return nullptr;
    }
    return withinBudget(parseUnicodeCMap(data), budget);
}

// The bundled "<Registry>-<Ordering>-UCS2" tables, read and parsed once each.
std::shared_ptr<const PDFCmapTable> bundledTable(const std::string& registry,
                                                 const std::string& ordering) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const PDFCmapTable>> tables;
    const std::string key = registry + '-' + ordering;
    {
        // The lock covers only the map lookup, so reading and parsing a table does not hold up
        // other threads. Two threads that miss the same key together may both parse it; emplace
        // keeps the first result and each thread returns its own.
        const std::lock_guard lock(mutex);
        if (const auto it = tables.find(key); it != tables.end()) {
            return it->second;
        }
    }
    std::shared_ptr<const PDFCmapTable> table;
    if (const auto data = readBundledUcs2Cmap(registry, ordering)) {
        table = parseUnicodeCMap(*data);
    }
    const std::lock_guard lock(mutex);
    // Only names of bundled files reach here more than once; unsafe or unknown names are few.
    if (table || tables.size() < 64) {
        tables.emplace(key, table);
    }
    return table;
}

// Picks the character sets for which the constructor accepts a simple font's ToUnicode table,
// since that table is looked up with a single byte.
bool isSingleByteSet(PDFCharacterSet set) {
    switch (set) {
        case PDFCharacterSet::Ascii:
        case PDFCharacterSet::Standard:
        case PDFCharacterSet::WinAnsi:
        case PDFCharacterSet::MacRoman:
        case PDFCharacterSet::PDFDoc:
            return true;
        default:
            return false;
    }
}

// Null for a null dictionary, a missing key or a value that is not a string, so callers can chain
// lookups without checking each step.
const std::string* stringAt(const PDFValue* dict, std::string_view key) {
    if (dict == nullptr) {
        return nullptr;
    }
    const PDFValue* value = dict->find(key);
    return value != nullptr ? value->string() : nullptr;
}

}  // namespace

// The part of a font that decoding needs, separate from PDFFontInfo so that the glyph info's
// callback can hold it by shared pointer. Its fields are set first, fillTables runs once after
// them, and the remaining methods only read.
struct PDFFontInfo::Decoding {
    std::int32_t encoding = PDFFontEncodingUnknown;
    PDFCharacterSet characterSet = PDFCharacterSet::Ascii;
    // CID → text for the Identity encodings.
    std::shared_ptr<const PDFCmapTable> mapping;
    // Code → text of a simple font's ToUnicode CMap.
    std::shared_ptr<const PDFCmapTable> toUnicode;
    std::unordered_map<std::uint16_t, std::u16string> differences;
    // singleByte of every byte, filled once the fields above are set (simple fonts only).
    std::array<char16_t, 256> singleBytes{};
    // convertCIDCharacter by key (the code word with its bytes exchanged), dense up to the
    // highest mapped key; filled once `mapping` is set.
    std::vector<char16_t> cidCharacters;

    // Trades per-character map lookups for array reads. With a CID encoding, a first pass over the
    // mapping finds the highest key and a second fills the slots, so keys 3 and 32 give 33 entries
    // with 0 in the unmapped ones. Without a mapping the vector stays empty and every CID converts
    // to 0.
    void fillTables() {
        if (pdfIsCIDMappingEncoding(encoding)) {
            if (!mapping) {
                return;
            }
            std::size_t size = 0;
            for (const auto& [key, text] : *mapping) {
                size = std::max<std::size_t>(size, std::size_t{key} + 1);
            }
            cidCharacters.assign(size, 0);
            for (const auto& [key, text] : *mapping) {
                cidCharacters[key] = text.empty() ? 0 : text[0];
            }
            return;
        }
        // The counter is wider than a byte because a std::uint8_t would wrap from 255 to 0 and the
        // loop would not end.
        for (std::size_t byte = 0; byte < singleBytes.size(); ++byte) {
            singleBytes[byte] = singleByteUncached(static_cast<std::uint8_t>(byte));
        }
    }

    char16_t differencesChar(std::uint16_t code) const {
        const auto it = differences.find(code);
        return it == differences.end() || it->second.empty() ? 0 : it->second[0];
    }

    // Returns 0 for encodings that are not CID mappings and for keys above the highest mapped one,
    // which lie outside the vector.
    char16_t convertCIDCharacter(std::uint16_t codeWord) const {
        if (!pdfIsCIDMappingEncoding(encoding)) {
            return 0;
        }
        const std::uint16_t key = swapBytes(codeWord);
        return key < cidCharacters.size() ? cidCharacters[key] : 0;
    }

    // ToUnicode is asked only for one-byte codes; longer ones go straight to the character set.
    // Differences play no part here, so a caller that wants them uses singleByte instead.
    char16_t convertEncodingCharacter(const std::uint8_t* bytes, std::int32_t length) const {
        if (pdfIsCIDMappingEncoding(encoding) || bytes == nullptr || length < 1) {
            return 0;
        }
        if (toUnicode && length == 1) {
            if (const char16_t c = firstUnit(toUnicode, bytes[0]); c != 0) {
                return c;
            }
        }
        return PDFCharacterSets::decodeFirst(
            characterSet, std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)));
    }

    char16_t singleByte(std::uint8_t byte) const { return singleBytes[byte]; }

    // A one-byte code: ToUnicode, then Differences, then the character set.
    char16_t singleByteUncached(std::uint8_t byte) const {
        if (toUnicode) {
            if (const char16_t c = firstUnit(toUnicode, byte); c != 0) {
                return c;
            }
        }
        if (const char16_t c = differencesChar(byte); c != 0) {
            return c;
        }
        // ToUnicode has no entry for this byte by now, so the second look at it inside the call
        // misses again and the character set decides.
        return convertEncodingCharacter(&byte, 1);
    }

    // The Unicode value of a code word, for measuring it with the system font.
    char32_t unicodeOf(std::uint16_t codeWord) const {
        if (pdfIsCIDMappingEncoding(encoding)) {
            return fullCharacter(mapping, swapBytes(codeWord));
        }
        // Undoes the packing of decodeCode: the low half is the first byte of the string, the high
        // half the second.
        const std::array<std::uint8_t, 2> pair = {static_cast<std::uint8_t>(codeWord & 0xFF),
                                                  static_cast<std::uint8_t>(codeWord >> 8)};
        // A code word does not record how many bytes it came from. UTF-16 codes count as pairs
        // even with a zero second byte; elsewhere the second byte must be nonzero and pdfByteCount
        // must answer 1, the value decodeCode also reads as a two-byte code.
        const bool twoBytes = characterSet == PDFCharacterSet::Utf16Be ||
                              (pair[1] != 0 && pdfByteCount(encoding, pair.data(), 2) == 1);
        if (!twoBytes) {
            return singleByte(pair[0]);
        }
        if (characterSet == PDFCharacterSet::Iso2022Jp) {
            // ISO-2022-JP text starts out in ASCII, so a bare pair needs ESC $ B in front of it to
            // be read as JIS X 0208.
            const std::array<std::uint8_t, 5> jis = {0x1B, '$', 'B', pair[0], pair[1]};
            return PDFCharacterSets::decodeFirst(characterSet, jis);
        }
        return PDFCharacterSets::decodeFirst(characterSet, pair);
    }
};

PDFFontInfo::PDFFontInfo(PDFValue fontResource, PDFFontTableBudget* budget)
    : PDFFontInfo(std::make_shared<const PDFValue>(std::move(fontResource)), budget) {}

// A null resource is replaced by an empty value, so _fontResource can be dereferenced and the font
// simply has no entries.
PDFFontInfo::PDFFontInfo(std::shared_ptr<const PDFValue> fontResource, PDFFontTableBudget* budget)
    : _fontResource(fontResource ? std::move(fontResource) : std::make_shared<const PDFValue>()) {
    auto decoding = std::make_shared<Decoding>();
    const PDFValue& font = *_fontResource;

    const PDFValue* encodingEntry = font.find("Encoding");
    const std::string* encodingName = nullptr;
    const PDFValue* differencesEntry = nullptr;
    // Encoding may be a dictionary, which names a base encoding and lists Differences, or a plain
    // name. Both forms leave the name in encodingName for the StandardEncoding test below.
    if (encodingEntry != nullptr && encodingEntry->dictionary() != nullptr) {
        const PDFValue* base = encodingEntry->find("BaseEncoding");
        decoding->encoding = encodingFromEncodingName(base);
        encodingName = base != nullptr ? base->string() : nullptr;
        differencesEntry = encodingEntry->find("Differences");
    } else {
        decoding->encoding = encodingFromEncodingName(encodingEntry);
        encodingName = encodingEntry != nullptr ? encodingEntry->string() : nullptr;
    }
    decoding->characterSet = pdfCharacterSetOf(decoding->encoding);
    // When StandardEncoding maps to no known encoding number, its character set is chosen by name
    // here; otherwise the font would keep the set that belongs to an unknown encoding.
    if (decoding->encoding == PDFFontEncodingUnknown && encodingName != nullptr &&
        *encodingName == "StandardEncoding") {
        decoding->characterSet = PDFCharacterSet::Standard;
    }
    if (differencesEntry != nullptr) {
        // Runs after the encoding is settled, because matching a glyph name to text takes the
        // encoding as input.
        for (const auto& [code, name] : pdfDifferencesNames(*differencesEntry)) {
            decoding->differences[static_cast<std::uint16_t>(code)] =
                PDFEncodingDifferencesMatching::matchingNSString(name, decoding->encoding);
        }
    }

    const PDFValue* toUnicode = font.find("ToUnicode");
    const PDFStreamBytes* toUnicodeData = toUnicode != nullptr ? toUnicode->data() : nullptr;
    const PDFValue* descendant = firstDescendantFont(font);
    // For CID encodings the font's own ToUnicode data comes first. The bundled table is tried only
    // when there is none, and needs both Registry and Ordering from the descendant's
    // CIDSystemInfo: "Adobe" and "Japan1" ask for Adobe-Japan1.
    if (pdfIsCIDMappingEncoding(decoding->encoding)) {
        if (toUnicodeData != nullptr) {
            decoding->mapping = budgetedUnicodeCMap(toUnicodeData->bytes, budget);
        } else if (descendant != nullptr) {
            const PDFValue* info = descendant->find("CIDSystemInfo");
            const std::string* registry = stringAt(info, "Registry");
            const std::string* ordering = stringAt(info, "Ordering");
            if (registry != nullptr && ordering != nullptr) {
                decoding->mapping = withinBudget(bundledTable(*registry, *ordering), budget);
            }
        }
    } else if (toUnicodeData != nullptr && font.find("DescendantFonts") == nullptr &&
               isSingleByteSet(decoding->characterSet)) {
        // Reached only for fonts without descendants whose character set is single-byte, which
        // matches the one-byte key used in the lookup.
        decoding->toUnicode = budgetedUnicodeCMap(toUnicodeData->bytes, budget);
    }
    // Needs encoding, character set, differences and both CMaps in place, since the tables are
    // computed from them and not refreshed later.
    decoding->fillTables();
    // Must precede the glyph info setup, because isVertical and isCIDMapping read _decoding.
    _decoding = decoding;

    _glyphInfo = PDFGlyphInfoFactory::createGlyphInfoWithFontResource(_fontResource);
    if (_glyphInfo) {
        _glyphInfo->setIsVertical(isVertical());
        _glyphInfo->setIsCIDFont(isCIDMapping());
        // The callback captures the decoding rather than this object, so it stays valid for as
        // long as the glyph info keeps it, even after the PDFFontInfo is gone.
        _glyphInfo->setCharacterMapping(
            [decodingRef = _decoding](std::uint16_t codeWord) -> char32_t {
                return decodingRef->unicodeOf(codeWord);
            });
    }
}

PDFFontInfo::~PDFFontInfo() = default;

// A missing entry and one that is not a string, such as an embedded CMap stream, both count as
// unknown.
std::int32_t PDFFontInfo::encodingFromEncodingName(const PDFValue* name) {
    if (name == nullptr || name->string() == nullptr) {
        return PDFFontEncodingUnknown;
    }
    return pdfFontEncodingFromName(*name->string());
}

std::int32_t PDFFontInfo::encoding() const {
    return _decoding->encoding;
}

PDFCharacterSet PDFFontInfo::nsEncoding() const {
    return _decoding->characterSet;
}

bool PDFFontInfo::isVertical() const {
    return pdfIsVerticalEncoding(_decoding->encoding);
}

bool PDFFontInfo::isCIDMapping() const {
    return pdfIsCIDMappingEncoding(_decoding->encoding);
}

bool PDFFontInfo::needsEscapeSequenceAnalyze() const {
    return pdfIsEscapeSequenceEncoding(_decoding->encoding);
}

void PDFFontInfo::setFontSize(double size) {
    if (_glyphInfo) {
        _glyphInfo->setFontSize(size);
    }
}

char16_t PDFFontInfo::differencesChar(std::uint16_t code) const {
    return _decoding->differencesChar(code);
}

char16_t PDFFontInfo::convertCIDCharacter(std::uint16_t codeWord) const {
    return _decoding->convertCIDCharacter(codeWord);
}

char16_t PDFFontInfo::convertEncodingCharacter(const std::uint8_t* bytes,
                                               std::int32_t length) const {
    return _decoding->convertEncodingCharacter(bytes, length);
}

// The result is not a plain length. For ordinary encodings decodeCode reads 0, 1 and 2 as codes of
// one, two and three bytes; for escape-sequence encodings decodeShifted reads it as the kind of
// escape at the front.
std::int32_t PDFFontInfo::byteCountForByteString(const std::uint8_t* bytes,
                                                 std::int64_t length) const {
    return pdfByteCount(_decoding->encoding, bytes, length);
}

// Starts in ASCII and discards the shift state afterwards. To walk a string in an escape-sequence
// encoding, use the overload with a mode and pass the same variable each time.
PDFFontInfo::DecodedCode PDFFontInfo::decodeCode(std::span<const std::uint8_t> bytes) const {
    ShiftMode mode = ShiftMode::Ascii;
    return decodeCode(bytes, mode);
}

// Decodes the code at the front of the bytes and reports in length how far the caller should
// advance before the next call. Empty input returns a default DecodedCode.
PDFFontInfo::DecodedCode PDFFontInfo::decodeCode(std::span<const std::uint8_t> bytes,
                                                 ShiftMode& mode) const {
    DecodedCode code;
    if (bytes.empty()) {
        return code;
    }
    const Decoding& d = *_decoding;
    char16_t character = 0;
    if (isCIDMapping()) {
        // CID codes are two bytes wide; a lone last byte is taken as a code of length 1, so the
        // length never exceeds the input.
        code.length = bytes.size() >= 2 ? 2 : 1;
        code.codeWord =
            static_cast<std::uint16_t>(bytes[0] | (code.length == 2 ? bytes[1] << 8 : 0));
        character = d.convertCIDCharacter(code.codeWord);
    } else if (needsEscapeSequenceAnalyze()) {
        return decodeShifted(bytes, mode);
    } else {
        const std::int32_t n =
            pdfByteCount(d.encoding, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        if (n == 0) {
            code.length = 1;
            code.codeWord = bytes[0];
            character = d.singleByte(bytes[0]);
        } else if (n == 1) {
            code.length = 2;
            code.codeWord = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
            character = d.convertEncodingCharacter(bytes.data(), 2);
        } else if (n == 2) {
            // A three-byte code at the end of the string is cut to the bytes left. The 16-bit code
            // word cannot hold three bytes, so it keeps the first, while the character is decoded
            // from all that are present.
            code.length = std::min<std::size_t>(3, bytes.size());
            code.codeWord = bytes[0];
            character =
                d.convertEncodingCharacter(bytes.data(), static_cast<std::int32_t>(code.length));
        } else {
            // Any other answer consumes one byte and leaves the character at 0, so the caller
            // still moves forward and sees a dot.
            code.length = 1;
        }
    }
    code.character = character != 0 ? character : u'.';
    return code;
}

// Expects at least one byte, which decodeCode has checked. An escape sequence at the front only
// changes the mode and is returned with isCharacter false and its own length; other bytes are
// decoded under the mode left by earlier calls.
PDFFontInfo::DecodedCode PDFFontInfo::decodeShifted(std::span<const std::uint8_t> bytes,
                                                    ShiftMode& mode) const {
    DecodedCode code;
    const std::uint8_t first = bytes[0];
    if (first == 0x1B) {
        code.isCharacter = false;
        code.length = 1;
        switch (pdfByteCount(_decoding->encoding, bytes.data(),
                             static_cast<std::int64_t>(bytes.size()))) {
            case PDFEscapeKindAscii:
                mode = ShiftMode::Ascii;
                code.length = 3;
                break;
            case PDFEscapeKindJisRoman:
                mode = ShiftMode::Roman;
                code.length = 3;
                break;
            case PDFEscapeKindJis1978:
            case PDFEscapeKindJis1983:
                mode = ShiftMode::Jis0208;
                code.length = 3;
                break;
            case PDFEscapeKindJis1990:
                mode = ShiftMode::Jis0212;
                code.length = 4;
                break;
            default:
                // An unrecognised escape skips just the ESC byte and keeps the mode.
                break;
        }
        return code;
    }
    // In the two-byte modes only 0x21 to 0x7E can start a pair. Spaces, control bytes and bytes
    // above 0x7E are taken singly and leave the mode as it is.
    const bool doubleByte = (mode == ShiftMode::Jis0208 || mode == ShiftMode::Jis0212) &&
                            first >= 0x21 && first <= 0x7E;
    char16_t character = 0;
    if (doubleByte) {
        if (bytes.size() >= 2) {
            code.length = 2;
            code.codeWord = static_cast<std::uint16_t>(first | (bytes[1] << 8));
            // Rebuilds a self-contained ISO-2022-JP string around the pair, because the decoder
            // does not know the current mode. ESC $ B takes 5 bytes in all and ESC $ ( D takes 6,
            // so size keeps the unused last byte out of the shorter form.
            std::array<std::uint8_t, 6> sequence = {0x1B, '$', 'B', first, bytes[1], 0};
            std::size_t size = 5;
            if (mode == ShiftMode::Jis0212) {
                sequence = {0x1B, '$', '(', 'D', first, bytes[1]};
                size = 6;
            }
            character = PDFCharacterSets::decodeFirst(PDFCharacterSet::Iso2022Jp,
                                                      std::span(sequence.data(), size));
        } else {
            // A first byte without its partner at the end of the string is consumed alone and
            // shown as a dot.
            code.length = 1;
        }
    } else {
        code.length = 1;
        code.codeWord = first;
        if (mode == ShiftMode::Roman) {
            // JIS X 0201 Roman differs from ASCII at 0x5C and 0x7E, so the byte is decoded behind
            // ESC ( J instead of being used directly.
            const std::array<std::uint8_t, 4> sequence = {0x1B, '(', 'J', first};
            character = PDFCharacterSets::decodeFirst(PDFCharacterSet::Iso2022Jp, sequence);
        } else {
            // ASCII bytes are their own character; bytes from 0x80 up have none here and end as a
            // dot.
            character = first < 0x80 ? first : 0;
        }
    }
    code.character = character != 0 ? character : u'.';
    return code;
}

}  // namespace qm
