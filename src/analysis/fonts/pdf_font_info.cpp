#include "analysis/fonts/pdf_font_info.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/cmaps/bundled_code_cmaps.h"
#include "analysis/cmaps/bundled_text_tables.h"
#include "analysis/cmaps/pdf_cid_text_table.h"
#include "analysis/cmaps/pdf_cmap_parser.h"
#include "analysis/cmaps/pdf_code_cmap.h"
#include "analysis/content/pdf_visible_character.h"
#include "analysis/fonts/pdf_afm_glyph_info.h"
#include "analysis/fonts/pdf_character_sets.h"
#include "analysis/fonts/pdf_differences.h"
#include "analysis/fonts/pdf_encoding_differences_matching.h"
#include "analysis/fonts/pdf_glyph_info_factory.h"
#include "analysis/fonts/pdf_program_characters.h"
#include "analysis/fonts/pdf_type3_glyph_info.h"
#include "analysis/objects/hex_digit.h"
#include "platform/utf8.h"

namespace qm {

namespace {

std::uint16_t swapBytes(std::uint16_t code) {
    return static_cast<std::uint16_t>((code << 8) | (code >> 8));
}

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

std::shared_ptr<const PDFCmapTable> parseUnicodeCMap(std::string_view data,
                                                     const std::atomic<bool>* stop) {
    PDFCmapParser parser(data, PDFCmapKindUnicode, stop);
    if (!parser.parse()) {
        return nullptr;
    }
    return parser.parseResult();
}

// `table` when the run's budget holds it; null otherwise.
std::shared_ptr<const PDFCmapTable> withinBudget(std::shared_ptr<const PDFCmapTable> table,
                                                 PDFFontTableBudget* budget) {
    if (budget != nullptr && !budget->admit(table)) {
        return nullptr;
    }
    return table;
}

// A ToUnicode table the run's budget holds; not even parsed once the budget is spent.
std::shared_ptr<const PDFCmapTable> budgetedUnicodeCMap(std::string_view data,
                                                        PDFFontTableBudget* budget,
                                                        const std::atomic<bool>* stop) {
    if (budget != nullptr && !budget->hasRoom()) {
        return nullptr;
    }
    auto table = parseUnicodeCMap(data, stop);
    return table ? withinBudget(std::move(table), budget) : nullptr;
}

// The CID table of a ToUnicode or program map; null for none and once `stop` (may be null)
// cut its making short.
std::shared_ptr<const PDFCidTextTable> cidTableOf(const std::shared_ptr<const PDFCmapTable>& table,
                                                  const std::atomic<bool>* stop) {
    if (!table) {
        return nullptr;
    }
    auto made = std::make_shared<const PDFCidTextTable>(*table, stop);
    return made->stopped() ? nullptr : made;
}

// Whether a predefined encoding's codes reach their CIDs through a bundled CMap: the
// Shift_JIS, EUC-JP, JIS and UTF-16 encodings.
bool hasBundledCodeCMap(std::int32_t encoding) {
    switch (pdfCharacterSetOf(encoding)) {
        case PDFCharacterSet::ShiftJis:
        case PDFCharacterSet::EucJp:
        case PDFCharacterSet::Iso2022Jp:
        case PDFCharacterSet::Utf16Be:
            return true;
        default:
            return false;
    }
}

bool isControlCharacter(char32_t c) {
    return (c > 0 && c < 0x20) || c == 0x7F;
}

// Whether a code's own 16-bit value, read as a UTF-16 unit, is a character: no control
// character, surrogate or noncharacter.
bool isCharacterUnit(std::uint32_t value) {
    return value >= 0x20 && value != 0x7F && !isSurrogate(value) && value < 0xFFFE;
}

std::int32_t fontFlags(const PDFValue& font) {
    const PDFValue* descriptor = font.find("FontDescriptor");
    const PDFValue* flags = descriptor != nullptr ? descriptor->find("Flags") : nullptr;
    return flags != nullptr ? flags->integer().value_or(0) : 0;
}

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

const std::string* stringAt(const PDFValue* dict, std::string_view key) {
    if (dict == nullptr) {
        return nullptr;
    }
    const PDFValue* value = dict->find(key);
    return value != nullptr ? value->string() : nullptr;
}

// The font's BaseFont without a subset prefix ("ABCDEF+"); empty when it has none.
std::string_view baseFontName(const PDFValue& font) {
    const std::string* name = stringAt(&font, "BaseFont");
    if (name == nullptr) {
        return {};
    }
    std::string_view view = *name;
    if (view.size() > 7 && view[6] == '+' &&
        std::all_of(view.begin(), view.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) {
        view.remove_prefix(7);
    }
    return view;
}

bool hasProgramEntry(const PDFValue& font) {
    const PDFValue* descriptor = font.find("FontDescriptor");
    return descriptor != nullptr &&
           (descriptor->find("FontFile") != nullptr || descriptor->find("FontFile2") != nullptr ||
            descriptor->find("FontFile3") != nullptr);
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether a glyph name is a letter or two followed by the code it stands at, in decimal or in
// hexadecimal ("a72" or "G48" at 72): the names old TeX bitmap fonts give their glyphs.
bool namesItsCode(std::string_view name, std::uint32_t code) {
    for (std::size_t letters = 1; letters <= 2 && letters < name.size(); ++letters) {
        if (!isAsciiLetter(name[letters - 1])) {
            return false;
        }
        const std::string_view digits = name.substr(letters);
        if (digits.size() > 6) {
            continue;
        }
        if (const auto hex = hexNumberValue(digits); hex && *hex == code) {
            return true;
        }
        if (std::all_of(digits.begin(), digits.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            std::uint32_t decimal = 0;
            for (const char c : digits) {
                decimal = decimal * 10 + static_cast<std::uint32_t>(c - '0');
            }
            if (decimal == code) {
                return true;
            }
        }
    }
    return false;
}

// Whether a glyph name is a glyph's number in its font program ("g100", "gid7", "glyph12",
// "index3", "cid1234").
bool isGlyphNumberName(std::string_view name) {
    for (const std::string_view prefix : {"glyph", "index", "gid", "cid", "g", "G"}) {
        if (name.starts_with(prefix)) {
            const std::string_view digits = name.substr(prefix.size());
            return !digits.empty() && digits.size() <= 5 &&
                   std::all_of(digits.begin(), digits.end(),
                               [](char c) { return c >= '0' && c <= '9'; });
        }
    }
    return false;
}

// Whether every name of a Differences array is such a code name and none is a glyph name that
// a table knows: the names then say nothing beyond the code itself.
bool namesAreTheirCodes(const std::map<std::uint32_t, std::string>& names, std::int32_t encoding,
                        PDFEncodingDifferencesMatching::ZapfTable zapf) {
    if (names.empty()) {
        return false;
    }
    for (const auto& [code, name] : names) {
        if (!namesItsCode(name, code)) {
            return false;
        }
    }
    return std::none_of(names.begin(), names.end(), [&](const auto& entry) {
        return !PDFEncodingDifferencesMatching::matchingNSString(entry.second, encoding, zapf)
                    .empty();
    });
}

}  // namespace

struct PDFFontInfo::Decoding {
    std::int32_t encoding = PDFFontEncodingUnknown;
    PDFCharacterSet characterSet = PDFCharacterSet::Ascii;
    // CID → text for the Identity encodings.
    std::shared_ptr<const PDFCidTextTable> mapping;
    // Code → text of a simple font's ToUnicode CMap.
    std::shared_ptr<const PDFCmapTable> toUnicode;
    // ToUnicode is the name Identity-H or Identity-V: a two-byte code stands for the UTF-16
    // unit of its own value (where that is a character; other codes fall to the next source).
    bool identityToUnicode = false;
    std::unordered_map<std::uint16_t, std::u16string> differences;
    // Whether a simple font's own encoding decides the codes that ToUnicode and Differences
    // leave; it is read from `font` at the first such code that is decoded.
    bool ownEncodingDecides = false;
    std::shared_ptr<const PDFValue> font;
    // A composite font's embedded CMap: codes split by its codespace ranges and mapped to CIDs;
    // their text from ToUnicode by code (`toUnicode`), the CMap's bf entries, or `cidTexts`.
    std::shared_ptr<const PDFCodeCMap> codeCMap;
    // CID → text: the bundled table of the font's character collection or its program's map.
    std::shared_ptr<const PDFCidTextTable> cidTexts;
    // The CIDs of a predefined encoding's codes, by which its widths are listed; the text still
    // comes from the encoding's character set.
    std::shared_ptr<const PDFCodeCMap> widthCMap;

    // The code word by which the metrics look up a decoded code: its CID, first byte low.
    std::uint16_t cidCodeWord(std::span<const std::uint8_t> bytes) const {
        PDFCodeCMap::Code split;
        split.length = bytes.size();
        split.valid = true;
        for (const std::uint8_t b : bytes) {
            split.value = (split.value << 8) | b;
        }
        const std::uint32_t cid = widthCMap->cid(split).value_or(0);
        return swapBytes(static_cast<std::uint16_t>(cid <= 0xFFFF ? cid : 0));
    }
    // A code of four bytes that the CMap of a UTF-16 encoding splits off `bytes`: a surrogate
    // pair; not valid for any other code.
    PDFCodeCMap::Code surrogatePair(std::span<const std::uint8_t> bytes) const {
        if (!widthCMap || characterSet != PDFCharacterSet::Utf16Be || bytes.size() < 4 ||
            bytes[0] < 0xD8 || bytes[0] > 0xDB) {
            return {};
        }
        const PDFCodeCMap::Code split = widthCMap->nextCode(bytes);
        return split.valid && split.length == 4 ? split : PDFCodeCMap::Code{};
    }
    // singleByte of every byte, filled once the fields above are set (simple fonts only), and
    // its whole text where that is several units; `ownEncoding` holds the bytes that need the
    // font's own encoding.
    std::array<char16_t, 256> singleBytes{};
    std::array<std::u16string_view, 256> singleTexts{};
    std::bitset<256> needsOwnEncoding;

    // The font's own encoding and the bytes it decides, filled once by readOwnEncoding().
    struct OwnEncoding {
        std::optional<PDFBuiltInEncoding> table;
        std::array<char16_t, 256> bytes{};
        std::array<std::u16string_view, 256> texts{};
    };
    mutable std::once_flag ownEncodingRead;
    mutable OwnEncoding ownEncoding;

    // Opening the program is costly and most fonts' codes are all decided without it.
    const OwnEncoding& readOwnEncoding() const {
        std::call_once(ownEncodingRead, [this] {
            // Only the dingbats font's names are read through the dingbats table.
            ownEncoding.table = pdfBuiltInEncoding(
                *font, baseFontName(*font) == "ZapfDingbats"
                           ? PDFEncodingDifferencesMatching::ZapfTable::ByEncoding
                           : PDFEncodingDifferencesMatching::ZapfTable::Never);
            for (std::size_t byte = 0; byte < needsOwnEncoding.size(); ++byte) {
                if (needsOwnEncoding[byte]) {
                    fillByte(static_cast<std::uint8_t>(byte), &ownEncoding, ownEncoding.bytes[byte],
                             ownEncoding.texts[byte]);
                }
            }
        });
        return ownEncoding;
    }
    void fillTables() {
        if (pdfIsCIDMappingEncoding(encoding)) {
            return;
        }
        for (std::size_t byte = 0; byte < singleBytes.size(); ++byte) {
            needsOwnEncoding[byte] = !fillByte(static_cast<std::uint8_t>(byte), nullptr,
                                               singleBytes[byte], singleTexts[byte]);
        }
    }

    // The character of a one-byte code and its whole text where that is several units; false
    // when they take the font's own encoding and `own` is null.
    bool fillByte(std::uint8_t byte, const OwnEncoding* own, char16_t& character,
                  std::u16string_view& text) const {
        const auto whole = singleByteText(byte, own);
        if (!whole) {
            return false;
        }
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

    // The text of several units that ToUnicode, Differences or the font's own encoding give a
    // one-byte code, if any; none when it takes the own encoding and `own` is null.
    std::optional<std::u16string_view> singleByteText(std::uint8_t byte,
                                                      const OwnEncoding* own) const {
        if (toUnicode) {
            if (const auto it = toUnicode->find(byte);
                it != toUnicode->end() && !it->second.empty()) {
                return it->second;
            }
        }
        if (const auto it = differences.find(byte);
            it != differences.end() && !it->second.empty()) {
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

    // The character the identity ToUnicode gives a two-byte code (first byte high); 0 for none.
    char16_t identityUnit(std::uint32_t code) const {
        return identityToUnicode && isCharacterUnit(code) ? static_cast<char16_t>(code) : 0;
    }

    // The whole text of a CID-keyed code word when it has several units; empty otherwise.
    std::u16string_view cidText(std::uint16_t codeWord) const {
        const std::uint16_t key = swapBytes(codeWord);
        if (identityUnit(key) != 0 || !mapping || !mapping->isSeveral(key)) {
            return {};
        }
        return mapping->text(key);
    }

    char16_t differencesChar(std::uint16_t code) const {
        const auto it = differences.find(code);
        return it == differences.end() || it->second.empty() ? 0 : it->second[0];
    }

    char16_t convertCIDCharacter(std::uint16_t codeWord) const {
        if (!pdfIsCIDMappingEncoding(encoding)) {
            return 0;
        }
        if (const char16_t identity = identityUnit(swapBytes(codeWord)); identity != 0) {
            return identity;
        }
        return mapping ? mapping->firstUnit(swapBytes(codeWord)) : char16_t{0};
    }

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

    char16_t singleByte(std::uint8_t byte) const {
        return needsOwnEncoding[byte] ? readOwnEncoding().bytes[byte] : singleBytes[byte];
    }
    std::u16string_view singleText(std::uint8_t byte) const {
        return needsOwnEncoding[byte] ? readOwnEncoding().texts[byte] : singleTexts[byte];
    }

    // A one-byte code: ToUnicode, then Differences, then the font's own encoding where it has
    // one, else the character set; none when it takes the own encoding and `own` is null.
    // Control characters do not decode.
    std::optional<char16_t> singleByteUncached(std::uint8_t byte, const OwnEncoding* own) const {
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
            if (ownEncodingDecides && own == nullptr) {
                return std::nullopt;
            }
            if (ownEncodingDecides && own->table) {
                const std::u16string& text = (*own->table)[byte];
                c = text.empty() ? 0 : text[0];
            } else {
                c = convertEncodingCharacter(&byte, 1);
            }
        }
        return isControlCharacter(c) ? char16_t{0} : c;
    }

    // The Unicode value of a code word, for measuring it with the system font: only a font
    // without a descendant is, so never a code of an embedded or a predefined CMap.
    char32_t unicodeOf(std::uint16_t codeWord) const {
        if (pdfIsCIDMappingEncoding(encoding)) {
            if (const char16_t identity = identityUnit(swapBytes(codeWord)); identity != 0) {
                return identity;
            }
            return fullCharacter(mapping, swapBytes(codeWord));
        }
        const std::array<std::uint8_t, 2> pair = {static_cast<std::uint8_t>(codeWord & 0xFF),
                                                  static_cast<std::uint8_t>(codeWord >> 8)};
        const bool twoBytes = characterSet == PDFCharacterSet::Utf16Be ||
                              (pair[1] != 0 && pdfByteCount(encoding, pair.data(), 2) == 1);
        if (!twoBytes) {
            return singleByte(pair[0]);
        }
        if (characterSet == PDFCharacterSet::Iso2022Jp) {
            const std::array<std::uint8_t, 5> jis = {0x1B, '$', 'B', pair[0], pair[1]};
            return PDFCharacterSets::decodeFirst(characterSet, jis);
        }
        return PDFCharacterSets::decodeFirst(characterSet, pair);
    }
};

PDFFontInfo::PDFFontInfo(PDFValue fontResource, PDFFontTableBudget* budget,
                         const std::atomic<bool>* stop)
    : PDFFontInfo(std::make_shared<const PDFValue>(std::move(fontResource)), budget, stop) {}

PDFFontInfo::PDFFontInfo(std::shared_ptr<const PDFValue> fontResource, PDFFontTableBudget* budget,
                         const std::atomic<bool>* stop)
    : _fontResource(fontResource ? std::move(fontResource) : std::make_shared<const PDFValue>()) {
    auto decoding = std::make_shared<Decoding>();
    const PDFValue& font = *_fontResource;

    const PDFValue* encodingEntry = font.find("Encoding");
    const std::string* encodingName = nullptr;
    const PDFValue* differencesEntry = nullptr;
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
    if (decoding->encoding == PDFFontEncodingUnknown && encodingName != nullptr &&
        *encodingName == "StandardEncoding") {
        decoding->characterSet = PDFCharacterSet::Standard;
    }
    const bool simple = font.find("DescendantFonts") == nullptr;
    const std::string_view fontName = baseFontName(font);
    const bool type3 = PDFType3GlyphInfo::isType3Font(font);
    const bool symbolicFlags = [&] {
        const std::int32_t flags = fontFlags(font);
        return (flags & 4) != 0 || (flags & 32) == 0;
    }();
    // A standard Latin font the program does not carry: its own encoding is the standard one.
    const bool standardLatin = simple && PDFAFMGlyphInfo::isStandard14Fonts(font) &&
                               fontName != "Symbol" && fontName != "ZapfDingbats" &&
                               !hasProgramEntry(font);
    // The encoding that codes take where Differences names a glyph no table knows: the
    // BaseEncoding, else the standard encoding of a non-symbolic font, of a Type3 font (which
    // has no encoding of its own) and of a standard Latin font.
    bool hasBaseEncoding = decoding->encoding != PDFFontEncodingUnknown ||
                           decoding->characterSet == PDFCharacterSet::Standard;
    if (simple && !hasBaseEncoding &&
        ((encodingEntry != nullptr && encodingEntry->dictionary() != nullptr &&
          (!symbolicFlags || type3)) ||
         standardLatin)) {
        decoding->characterSet = PDFCharacterSet::Standard;
        hasBaseEncoding = true;
    }
    // A simple font's program is read only when it has something to tell.
    std::optional<std::optional<PDFFontProgram>> program;
    const auto embeddedProgram = [&]() -> const std::optional<PDFFontProgram>& {
        if (!program) {
            program = pdfEmbeddedProgram(font);
        }
        return *program;
    };
    if (differencesEntry != nullptr) {
        // Only the dingbats font's names are read through the dingbats table.
        const auto zapf = fontName == "ZapfDingbats"
                              ? PDFEncodingDifferencesMatching::ZapfTable::ByEncoding
                              : PDFEncodingDifferencesMatching::ZapfTable::Never;
        const std::map<std::uint32_t, std::string> names = pdfDifferencesNames(*differencesEntry);
        if (simple && namesAreTheirCodes(names, decoding->encoding, zapf)) {
            // Names that are only their codes: the base encoding's characters below 160, and
            // Latin-1 from there on, as the bitmap fonts that name their glyphs so number them.
            for (const auto& [code, name] : names) {
                if (code >= 0xA0 && code <= 0xFF) {
                    decoding->differences[static_cast<std::uint16_t>(code)] =
                        std::u16string(1, static_cast<char16_t>(code));
                }
            }
        } else {
            for (const auto& [code, name] : names) {
                std::u16string text = PDFEncodingDifferencesMatching::matchingNSString(
                    name, decoding->encoding, zapf);
                // A name that says nothing of its character (as subsetters make them): the
                // glyph's character in the program's Unicode map, if there is one, else the
                // base encoding's character for the code.
                if (text.empty() && !name.empty() && simple) {
                    if (const auto& embedded = embeddedProgram()) {
                        text = pdfTextOfGlyphName(*embedded, name);
                    }
                    // A glyph's number says nothing of the code's character, unless it is the
                    // code itself.
                    if (text.empty() && hasBaseEncoding &&
                        (type3 || !isGlyphNumberName(name) || namesItsCode(name, code))) {
                        continue;
                    }
                }
                decoding->differences[static_cast<std::uint16_t>(code)] = std::move(text);
            }
        }
    }
    // The font's own encoding decides the codes of a simple font that names no encoding, of a
    // symbolic one that names no base encoding, and of the standard symbol fonts.
    if (simple) {
        const std::string* baseFont = stringAt(&font, "BaseFont");
        const bool standardSymbol = baseFont != nullptr &&
                                    (*baseFont == "Symbol" || *baseFont == "ZapfDingbats") &&
                                    !embeddedProgram();
        const bool named = encodingEntry != nullptr && (encodingEntry->dictionary() == nullptr ||
                                                        encodingName != nullptr || !symbolicFlags);
        if (!named || standardSymbol) {
            decoding->ownEncodingDecides = true;
            decoding->font = _fontResource;
        }
    }

    const PDFValue* toUnicode = font.find("ToUnicode");
    const PDFStreamBytes* toUnicodeData = toUnicode != nullptr ? toUnicode->data() : nullptr;
    const std::string* toUnicodeName = toUnicode != nullptr ? toUnicode->string() : nullptr;
    decoding->identityToUnicode = toUnicodeName != nullptr && (*toUnicodeName == "Identity-H" ||
                                                               *toUnicodeName == "Identity-V");
    const PDFValue* descendant = firstDescendantFont(font);
    if (pdfIsCIDMappingEncoding(decoding->encoding)) {
        if (toUnicodeData != nullptr) {
            decoding->mapping =
                cidTableOf(budgetedUnicodeCMap(toUnicodeData->bytes, budget, stop), stop);
        } else if (descendant != nullptr) {
            const PDFValue* info = descendant->find("CIDSystemInfo");
            const std::string* registry = stringAt(info, "Registry");
            const std::string* ordering = stringAt(info, "Ordering");
            if (registry != nullptr && ordering != nullptr) {
                // Compiled into the program: it takes nothing of the run's budget.
                decoding->mapping = bundledTextTable(*registry, *ordering);
            }
        }
        // Without a ToUnicode that maps anything: the characters of the embedded program.
        if ((!decoding->mapping || decoding->mapping->empty()) && descendant != nullptr) {
            if (auto recovered = pdfProgramCIDMapping(*descendant, stop)) {
                decoding->mapping = cidTableOf(recovered, stop);
            }
        }
    } else if (toUnicodeData != nullptr && font.find("DescendantFonts") == nullptr &&
               isSingleByteSet(decoding->characterSet)) {
        decoding->toUnicode = budgetedUnicodeCMap(toUnicodeData->bytes, budget, stop);
    } else if (descendant != nullptr && encodingEntry != nullptr &&
               encodingEntry->data() != nullptr) {
        // An embedded CMap decides how the bytes split into codes and which CIDs they select.
        decoding->codeCMap =
            PDFCodeCMap::parseWithBases(encodingEntry->data()->bytes, &bundledCodeCMap, stop);
        if (!decoding->codeCMap) {
            // Given up at a stop: the codes are still no single bytes of text.
            decoding->codeCMap = PDFCodeCMap::identity(false);
        }
        if (toUnicodeData != nullptr) {
            decoding->toUnicode = budgetedUnicodeCMap(toUnicodeData->bytes, budget, stop);
        }
        const PDFValue* info = descendant->find("CIDSystemInfo");
        const std::string* registry = stringAt(info, "Registry");
        const std::string* ordering = stringAt(info, "Ordering");
        if (registry != nullptr && ordering != nullptr) {
            decoding->cidTexts = bundledTextTable(*registry, *ordering);
        }
        if (!decoding->cidTexts || decoding->cidTexts->empty()) {
            decoding->cidTexts = cidTableOf(pdfProgramCIDMapping(*descendant, stop), stop);
        }
    } else if (descendant != nullptr && decoding->encoding == PDFFontEncodingUnknown &&
               encodingName != nullptr) {
        // A predefined CMap by name. A bundled one splits the codes and selects CIDs of its
        // character collection, whose bundled table gives their text; under any other name the
        // codes are split by the ToUnicode's codespace (two bytes when it has none) and read
        // through it alone, never as single bytes of text.
        if (auto bundled = bundledCodeCMap(*encodingName)) {
            decoding->codeCMap = std::move(bundled);
            decoding->cidTexts = bundledTextTable("Adobe", bundledCodeCMapOrdering(*encodingName));
        } else if (toUnicodeData != nullptr) {
            decoding->codeCMap = PDFCodeCMap::parseWithBases(toUnicodeData->bytes, {}, stop);
        }
        if (!decoding->codeCMap || decoding->codeCMap->codespaceRanges().empty()) {
            decoding->codeCMap = PDFCodeCMap::identity(false);
        }
        if (toUnicodeData != nullptr) {
            decoding->toUnicode = budgetedUnicodeCMap(toUnicodeData->bytes, budget, stop);
        }
    }
    if (descendant != nullptr && !decoding->codeCMap && hasBundledCodeCMap(decoding->encoding)) {
        const std::string_view name = pdfFontEncodingName(decoding->encoding);
        decoding->widthCMap = bundledCodeCMap(name);
        if (decoding->widthCMap) {
            const PDFValue* info = descendant->find("CIDSystemInfo");
            const std::string* registry = stringAt(info, "Registry");
            const std::string* ordering = stringAt(info, "Ordering");
            // Another collection's CIDs differ from the bundled CMap's.
            if (registry != nullptr && ordering != nullptr &&
                (*registry != "Adobe" || *ordering != bundledCodeCMapOrdering(name))) {
                decoding->widthCMap = nullptr;
            }
        }
        if (decoding->widthCMap && decoding->characterSet == PDFCharacterSet::Utf16Be) {
            // The text of its codes of four bytes, surrogate pairs that are one character.
            decoding->cidTexts = bundledTextTable("Adobe", bundledCodeCMapOrdering(name));
        }
    }
    decoding->fillTables();
    _decoding = decoding;
    makeGlyphInfo();
}

PDFFontInfo::PDFFontInfo(const Shared& shared)
    : _fontResource(shared.resource_), _decoding(shared.decoding_) {
    makeGlyphInfo();
}

PDFFontInfo::Shared PDFFontInfo::shared() const {
    Shared shared;
    shared.resource_ = _fontResource;
    shared.decoding_ = _decoding;
    return shared;
}

void PDFFontInfo::makeGlyphInfo() {
    _glyphInfo = PDFGlyphInfoFactory::createGlyphInfoWithFontResource(_fontResource);
    if (_glyphInfo) {
        _glyphInfo->setIsVertical(isVertical());
        // Widths of an embedded CMap's codes are looked up by CID.
        _glyphInfo->setIsCIDFont(isCIDMapping() || _decoding->codeCMap || _decoding->widthCMap);
        _glyphInfo->setCharacterMapping(
            [decodingRef = _decoding](std::uint16_t codeWord) -> char32_t {
                return decodingRef->unicodeOf(codeWord);
            });
    }
}

PDFFontInfo::~PDFFontInfo() = default;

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
    return pdfIsVerticalEncoding(_decoding->encoding) ||
           (_decoding->codeCMap && _decoding->codeCMap->isVertical());
}

bool PDFFontInfo::isCIDMapping() const {
    return pdfIsCIDMappingEncoding(_decoding->encoding);
}

bool PDFFontInfo::needsEscapeSequenceAnalyze() const {
    return pdfIsEscapeSequenceEncoding(_decoding->encoding);
}

double PDFFontInfo::spaceWidthEm() const {
    if (_spaceWidthEm) {
        return *_spaceWidthEm;
    }
    double em = 0;
    const double size = _glyphInfo ? _glyphInfo->fontSize() : 0;
    if (size == 0 || !std::isfinite(size)) {
        // Nothing to measure by yet.
        return em;
    }
    constexpr std::array<std::uint8_t, 1> kSpace = {0x20};
    // A code 32 that only the embedded program's own encoding decides is not worth opening the
    // program.
    const bool ownEncoding = !isCIDMapping() && !_decoding->codeCMap &&
                             _decoding->needsOwnEncoding[kSpace[0]] &&
                             hasProgramEntry(*_fontResource);
    if (const DecodedCode code = ownEncoding ? DecodedCode{} : decodeCode(kSpace);
        code.length == 1 && code.character == u' ') {
        // A width the font does not give its space (its missing width, a default, another
        // face's) says nothing of its word gaps.
        const double width = _glyphInfo->ownWidth(code.codeWord).value_or(0) / size;
        em = std::isfinite(width) && width > 0 ? width : 0;
    }
    _spaceWidthEm = em;
    return em;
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

std::int32_t PDFFontInfo::byteCountForByteString(const std::uint8_t* bytes,
                                                 std::int64_t length) const {
    return pdfByteCount(_decoding->encoding, bytes, length);
}

PDFFontInfo::DecodedCode PDFFontInfo::decodeCode(std::span<const std::uint8_t> bytes) const {
    ShiftMode mode = initialShiftMode();
    return decodeCode(bytes, mode);
}

PDFFontInfo::DecodedCode PDFFontInfo::decodeCode(std::span<const std::uint8_t> bytes,
                                                 ShiftMode& mode) const {
    DecodedCode code;
    if (bytes.empty()) {
        return code;
    }
    const Decoding& d = *_decoding;
    char16_t character = 0;
    if (d.codeCMap) {
        const PDFCodeCMap::Code split = d.codeCMap->nextCode(bytes);
        code.length = split.length;
        const std::uint32_t cid = d.codeCMap->cid(split).value_or(0);
        code.codeWord = swapBytes(static_cast<std::uint16_t>(cid <= 0xFFFF ? cid : 0));
        std::u16string_view text;
        if (d.toUnicode && split.valid) {
            if (const auto it = d.toUnicode->find(split.value); it != d.toUnicode->end()) {
                text = it->second;
            }
        }
        char16_t identity = 0;
        if (text.empty() && split.valid && split.length == 2) {
            identity = d.identityUnit(split.value);
            if (identity != 0) {
                text = std::u16string_view(&identity, 1);
            }
        }
        if (text.empty()) {
            text = d.codeCMap->text(split);
        }
        if (text.empty() && cid != 0 && cid <= 0xFFFF && d.cidTexts) {
            text = d.cidTexts->text(static_cast<std::uint16_t>(cid));
        }
        if (!text.empty()) {
            character = text[0];
            if (text.size() > 1) {
                code.text = text;
            }
        }
    } else if (isCIDMapping()) {
        code.length = bytes.size() >= 2 ? 2 : 1;
        code.codeWord =
            static_cast<std::uint16_t>(bytes[0] | (code.length == 2 ? bytes[1] << 8 : 0));
        character = d.convertCIDCharacter(code.codeWord);
        code.text = d.cidText(code.codeWord);
    } else if (needsEscapeSequenceAnalyze()) {
        DecodedCode shifted = decodeShifted(bytes, mode);
        if (d.widthCMap && shifted.isCharacter) {
            shifted.codeWord = d.cidCodeWord(bytes.first(shifted.length));
        }
        return shifted;
    } else if (const PDFCodeCMap::Code pair = d.surrogatePair(bytes); pair.valid) {
        // A UTF-16 encoding's surrogate pair, one code of its CMap's codespace.
        code.length = pair.length;
        const std::uint32_t cid = d.widthCMap->cid(pair).value_or(0);
        code.text = cid != 0 && cid <= 0xFFFF && d.cidTexts
                        ? d.cidTexts->text(static_cast<std::uint16_t>(cid))
                        : std::u16string_view();
        if (!code.text.empty()) {
            character = code.text[0];
            if (code.text.size() == 1) {
                code.text = {};
            }
        }
    } else {
        const std::int32_t n =
            pdfByteCount(d.encoding, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        if (n == 0) {
            code.length = 1;
            code.codeWord = bytes[0];
            character = d.singleByte(bytes[0]);
            code.text = d.singleText(bytes[0]);
        } else if (n == 1) {
            code.length = 2;
            code.codeWord = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
            character = d.convertEncodingCharacter(bytes.data(), 2);
        } else if (n == 2) {
            code.length = std::min<std::size_t>(3, bytes.size());
            code.codeWord = bytes[0];
            character =
                d.convertEncodingCharacter(bytes.data(), static_cast<std::int32_t>(code.length));
        } else {
            code.length = 1;
        }
    }
    if (d.widthCMap) {
        code.codeWord = d.cidCodeWord(bytes.first(code.length));
    }
    code.character = character != 0 ? character : u'.';
    return code;
}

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
                break;
        }
        return code;
    }
    const bool doubleByte = (mode == ShiftMode::Jis0208 || mode == ShiftMode::Jis0212) &&
                            first >= 0x21 && first <= 0x7E;
    char16_t character = 0;
    if (doubleByte) {
        if (bytes.size() >= 2) {
            code.length = 2;
            code.codeWord = static_cast<std::uint16_t>(first | (bytes[1] << 8));
            std::array<std::uint8_t, 6> sequence = {0x1B, '$', 'B', first, bytes[1], 0};
            std::size_t size = 5;
            if (mode == ShiftMode::Jis0212) {
                sequence = {0x1B, '$', '(', 'D', first, bytes[1]};
                size = 6;
            }
            character = PDFCharacterSets::decodeFirst(PDFCharacterSet::Iso2022Jp,
                                                      std::span(sequence.data(), size));
        } else {
            code.length = 1;
        }
    } else {
        code.length = 1;
        code.codeWord = first;
        if (mode == ShiftMode::Roman) {
            const std::array<std::uint8_t, 4> sequence = {0x1B, '(', 'J', first};
            character = PDFCharacterSets::decodeFirst(PDFCharacterSet::Iso2022Jp, sequence);
        } else {
            character = first < 0x80 ? first : 0;
        }
    }
    code.character = character != 0 ? character : u'.';
    return code;
}

}  // namespace qm
