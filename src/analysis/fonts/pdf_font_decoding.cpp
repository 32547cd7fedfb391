/*
 * Decodes the codes of one font. For simple fonts, fillTables works out every byte in advance from
 * ToUnicode, Differences and the character set, and marks the bytes that depend on the font's own
 * encoding; singleByte and singleText resolve those through readOwnEncoding at the first request.
 * CID-mapping encodings skip these tables and use the code's own value or the CID mapping. The
 * stored texts are views into the maps and tables held here, so those must not change after
 * filling. A character of 0 means that there is none.
 */
#include "analysis/fonts/pdf_font_decoding.h"

#include <algorithm>

#include "analysis/content/pdf_visible_character.h"
#include "analysis/fonts/pdf_character_sets.h"
#include "analysis/fonts/pdf_encoding_differences_matching.h"
#include "platform/utf8.h"

namespace qm {

namespace {

// A null table, a missing key and an empty text all give 0, so callers can move on to their next
// source with one test.
char16_t firstUnit(const std::shared_ptr<const PDFCmapTable>& table, std::uint16_t key) {
    if (!table) {
        return 0;
    }
    const auto it = table->find(key);
    return it == table->end() || it->second.empty() ? 0 : it->second[0];
}

// The whole character (a surrogate pair joined) that the table gives the key.
char32_t fullCharacter(const std::shared_ptr<const PDFCidTextTable>& table, std::uint16_t key) {
    if (!table) {
        return 0;
    }
    return firstCodePoint(table->text(key));
}

bool isControlCharacter(char32_t c) {
    // Zero is left out because it already stands for no character.
    return (c > 0 && c < 0x20) || c == 0x7F;
}

// Whether a code's own 16-bit value, read as a UTF-16 unit, is a character: no control
// character, surrogate or noncharacter.
bool isCharacterUnit(std::uint32_t value) {
    return value >= 0x20 && value != 0x7F && !isSurrogate(value) && value < 0xFFFE;
}

}  // namespace

const std::string* PDFFontInfo::Decoding::stringAt(const PDFValue* dict, std::string_view key) {
    if (dict == nullptr) {
        return nullptr;
    }
    const PDFValue* value = dict->find(key);
    return value != nullptr ? value->string() : nullptr;
}

std::string_view PDFFontInfo::Decoding::baseFontName(const PDFValue& font) {
    const std::string* name = stringAt(&font, "BaseFont");
    if (name == nullptr) {
        return {};
    }
    std::string_view view = *name;
    // "ABCDEF+Times" gives "Times". The size test requires at least one character after the plus
    // sign, so the prefix is not removed when nothing would remain.
    if (view.size() > 7 && view[6] == '+' &&
        std::all_of(view.begin(), view.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) {
        view.remove_prefix(7);
    }
    return view;
}

bool PDFFontInfo::Decoding::hasProgramEntry(const PDFValue& font) {
    const PDFValue* descriptor = font.find("FontDescriptor");
    return descriptor != nullptr &&
           (descriptor->find("FontFile") != nullptr || descriptor->find("FontFile2") != nullptr ||
            descriptor->find("FontFile3") != nullptr);
}

std::uint16_t PDFFontInfo::Decoding::cidCodeWord(std::span<const std::uint8_t> bytes) const {
    PDFCodeCMap::Code split;
    split.length = bytes.size();
    split.valid = true;
    for (const std::uint8_t b : bytes) {
        split.value = (split.value << 8) | b;
    }
    // widthCMap must be set before this call. A code without a CID, or with one above 0xFFFF,
    // becomes CID 0; CID 0x0102 is returned as 0x0201, first byte low.
    const std::uint32_t cid = widthCMap->cid(split).value_or(0);
    return swapBytes(static_cast<std::uint16_t>(cid <= 0xFFFF ? cid : 0));
}

PDFCodeCMap::Code PDFFontInfo::Decoding::surrogatePair(std::span<const std::uint8_t> bytes) const {
    // First bytes 0xD8 to 0xDB are those of a leading surrogate, so the CMap is asked only where a
    // pair can begin.
    if (!widthCMap || characterSet != PDFCharacterSet::Utf16Be || bytes.size() < 4 ||
        bytes[0] < 0xD8 || bytes[0] > 0xDB) {
        return {};
    }
    const PDFCodeCMap::Code split = widthCMap->nextCode(bytes);
    return split.valid && split.length == 4 ? split : PDFCodeCMap::Code{};
}

const PDFFontInfo::Decoding::OwnEncoding& PDFFontInfo::Decoding::readOwnEncoding() const {
    // The object is shared between threads and const here, so call_once guards the writes to the
    // mutable fields: one thread fills them while others wait, and later calls only read.
    std::call_once(ownEncodingRead, [this] {
        // Only the dingbats font's names are read through the dingbats table.
        ownEncoding.table =
            pdfBuiltInEncoding(*font, baseFontName(*font) == "ZapfDingbats"
                                          ? PDFEncodingDifferencesMatching::ZapfTable::ByEncoding
                                          : PDFEncodingDifferencesMatching::ZapfTable::Never);
        // The table must be in place first: fillByte reads it, and the texts stored here are views
        // into its strings.
        for (std::size_t byte = 0; byte < needsOwnEncoding.size(); ++byte) {
            if (needsOwnEncoding[byte]) {
                fillByte(static_cast<std::uint8_t>(byte), &ownEncoding, ownEncoding.bytes[byte],
                         ownEncoding.texts[byte]);
            }
        }
    });
    return ownEncoding;
}

void PDFFontInfo::Decoding::fillTables() {
    if (pdfIsCIDMappingEncoding(encoding)) {
        return;
    }
    for (std::size_t byte = 0; byte < singleBytes.size(); ++byte) {
        // With no own encoding passed, fillByte fails just for the bytes that need it, and that
        // failure sets the bit. ownEncodingDecides and the maps must therefore be set before this
        // runs.
        needsOwnEncoding[byte] = !fillByte(static_cast<std::uint8_t>(byte), nullptr,
                                           singleBytes[byte], singleTexts[byte]);
    }
}

bool PDFFontInfo::Decoding::fillByte(std::uint8_t byte, const OwnEncoding* own, char16_t& character,
                                     std::u16string_view& text) const {
    const auto whole = singleByteText(byte, own);
    if (!whole) {
        return false;
    }
    // A text of several units is kept whole and its first unit serves as the character: "ffi"
    // stores 'f' beside the full text. Shorter results go on to singleByteUncached, which also
    // drops control characters and can use the character set.
    if (whole->size() > 1) {
        character = (*whole)[0];
        text = *whole;
        return true;
    }
    const auto single = singleByteUncached(byte, own);
    if (!single) {
        return false;
    }
    character = *single;
    return true;
}

// There are three outcomes: no value means that the own encoding is needed but was not passed, an
// empty view means that these sources have no text, and anything else is the text, which may be a
// single unit.
std::optional<std::u16string_view> PDFFontInfo::Decoding::singleByteText(
    std::uint8_t byte, const OwnEncoding* own) const {
    if (toUnicode) {
        if (const auto it = toUnicode->find(byte); it != toUnicode->end() && !it->second.empty()) {
            return it->second;
        }
    }
    if (const auto it = differences.find(byte); it != differences.end() && !it->second.empty()) {
        return it->second;
    }
    if (ownEncodingDecides) {
        if (own == nullptr) {
            return std::nullopt;
        }
        if (own->table) {
            return (*own->table)[byte];
        }
    }
    return std::u16string_view();
}

char16_t PDFFontInfo::Decoding::identityUnit(std::uint32_t code) const {
    return identityToUnicode && isCharacterUnit(code) ? static_cast<char16_t>(code) : 0;
}

std::u16string_view PDFFontInfo::Decoding::cidText(std::uint16_t codeWord) const {
    const std::uint16_t key = swapBytes(codeWord);
    // An identity character takes precedence over the mapping, as in convertCIDCharacter, so the
    // text and the character come from the same source.
    if (identityUnit(key) != 0 || !mapping || !mapping->isSeveral(key)) {
        return {};
    }
    return mapping->text(key);
}

char16_t PDFFontInfo::Decoding::differencesChar(std::uint16_t code) const {
    const auto it = differences.find(code);
    return it == differences.end() || it->second.empty() ? 0 : it->second[0];
}

char16_t PDFFontInfo::Decoding::convertCIDCharacter(std::uint16_t codeWord) const {
    if (!pdfIsCIDMappingEncoding(encoding)) {
        return 0;
    }
    if (const char16_t identity = identityUnit(swapBytes(codeWord)); identity != 0) {
        return identity;
    }
    // The mapping is keyed with the first byte high, while code words hold it low, hence the swap.
    return mapping ? mapping->firstUnit(swapBytes(codeWord)) : char16_t{0};
}

char16_t PDFFontInfo::Decoding::convertEncodingCharacter(const std::uint8_t* bytes,
                                                         std::int32_t length) const {
    // A length below 1 must stop here, since the cast to size_t below would turn a negative one
    // into a huge span.
    if (pdfIsCIDMappingEncoding(encoding) || bytes == nullptr || length < 1) {
        return 0;
    }
    // ToUnicode is consulted for single bytes only; longer codes go straight to the character set.
    if (toUnicode && length == 1) {
        if (const char16_t c = firstUnit(toUnicode, bytes[0]); c != 0) {
            return c;
        }
    }
    return PDFCharacterSets::decodeFirst(
        characterSet, std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)));
}

char16_t PDFFontInfo::Decoding::singleByte(std::uint8_t byte) const {
    // The first marked byte triggers the reading of the font's own encoding; a font whose decoded
    // bytes are all unmarked does not pay for it.
    return needsOwnEncoding[byte] ? readOwnEncoding().bytes[byte] : singleBytes[byte];
}

std::u16string_view PDFFontInfo::Decoding::singleText(std::uint8_t byte) const {
    return needsOwnEncoding[byte] ? readOwnEncoding().texts[byte] : singleTexts[byte];
}

std::optional<char16_t> PDFFontInfo::Decoding::singleByteUncached(std::uint8_t byte,
                                                                  const OwnEncoding* own) const {
    char16_t c = 0;
    if (toUnicode) {
        c = firstUnit(toUnicode, byte);
        // White space mapped by ToUnicode shows as a space.
        if (pdfIsWhiteSpaceControl(c)) {
            return c;
        }
    }
    if (c == 0) {
        // A Differences entry decides its code, even one whose name gives no character.
        if (const auto it = differences.find(byte); it != differences.end()) {
            c = it->second.empty() ? 0 : it->second[0];
            return isControlCharacter(c) ? char16_t{0} : c;
        }
        // Returning no value, rather than 0, lets fillTables tell a byte still to be resolved from
        // one without a character.
        if (ownEncodingDecides && own == nullptr) {
            return std::nullopt;
        }
        // If the own encoding could not be read into a table, the byte falls back to the character
        // set.
        if (ownEncodingDecides && own->table) {
            const std::u16string& text = (*own->table)[byte];
            c = text.empty() ? 0 : text[0];
        } else {
            c = convertEncodingCharacter(&byte, 1);
        }
    }
    return isControlCharacter(c) ? char16_t{0} : c;
}

char32_t PDFFontInfo::Decoding::unicodeOf(std::uint16_t codeWord) const {
    if (pdfIsCIDMappingEncoding(encoding)) {
        if (const char16_t identity = identityUnit(swapBytes(codeWord)); identity != 0) {
            return identity;
        }
        return fullCharacter(mapping, swapBytes(codeWord));
    }
    // The low byte of the code word is the first byte of the code, so 0x4181 becomes the bytes
    // 0x81, 0x41.
    const std::array<std::uint8_t, 2> pair = {static_cast<std::uint8_t>(codeWord & 0xFF),
                                              static_cast<std::uint8_t>(codeWord >> 8)};
    const bool twoBytes = characterSet == PDFCharacterSet::Utf16Be ||
                          (pair[1] != 0 && pdfByteCount(encoding, pair.data(), 2) == 1);
    if (!twoBytes) {
        return singleByte(pair[0]);
    }
    if (characterSet == PDFCharacterSet::Iso2022Jp) {
        // ISO-2022-JP text starts in ASCII, so the pair needs the escape sequence ESC $ B before
        // it to be read as a JIS X 0208 character.
        const std::array<std::uint8_t, 5> jis = {0x1B, '$', 'B', pair[0], pair[1]};
        return PDFCharacterSets::decodeFirst(characterSet, jis);
    }
    return PDFCharacterSets::decodeFirst(characterSet, pair);
}

}  // namespace qm
