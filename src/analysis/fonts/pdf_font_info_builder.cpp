// The building of a font's decoding from its dictionary: encoding, Differences, ToUnicode and
// CMaps.
#include "analysis/fonts/pdf_font_info.h"

#include <algorithm>
#include <map>
#include <string>

#include "analysis/cmaps/bundled_code_cmaps.h"
#include "analysis/cmaps/bundled_text_tables.h"
#include "analysis/fonts/pdf_afm_glyph_info.h"
#include "analysis/fonts/pdf_character_sets.h"
#include "analysis/fonts/pdf_differences.h"
#include "analysis/fonts/pdf_encoding_differences_matching.h"
#include "analysis/fonts/pdf_font_decoding.h"
#include "analysis/fonts/pdf_type3_glyph_info.h"
#include "analysis/objects/hex_digit.h"

namespace qm {

namespace {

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
    const std::string_view fontName = Decoding::baseFontName(font);
    const bool type3 = PDFType3GlyphInfo::isType3Font(font);
    const bool symbolicFlags = [&] {
        const std::int32_t flags = fontFlags(font);
        return (flags & 4) != 0 || (flags & 32) == 0;
    }();
    // A standard Latin font the program does not carry: its own encoding is the standard one.
    const bool standardLatin = simple && PDFAFMGlyphInfo::isStandard14Fonts(font) &&
                               fontName != "Symbol" && fontName != "ZapfDingbats" &&
                               !Decoding::hasProgramEntry(font);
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
        const std::string* baseFont = Decoding::stringAt(&font, "BaseFont");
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
            const std::string* registry = Decoding::stringAt(info, "Registry");
            const std::string* ordering = Decoding::stringAt(info, "Ordering");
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
        const std::string* registry = Decoding::stringAt(info, "Registry");
        const std::string* ordering = Decoding::stringAt(info, "Ordering");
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
            const std::string* registry = Decoding::stringAt(info, "Registry");
            const std::string* ordering = Decoding::stringAt(info, "Ordering");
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

}  // namespace qm
