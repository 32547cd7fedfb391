// The decoding of one font, which never changes once made, so that the threads of a run share
// it: its encoding and character set, the tables its codes decode through (ToUnicode,
// Differences, CMaps, the font's own encoding) and each one-byte code's character. The font
// info's builder fills it; PDFFontInfo decodes through it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "analysis/cmaps/pdf_cid_text_table.h"
#include "analysis/cmaps/pdf_cmap_parser.h"
#include "analysis/cmaps/pdf_code_cmap.h"
#include "analysis/fonts/pdf_font_info.h"
#include "analysis/fonts/pdf_program_characters.h"

namespace qm {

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

    // The code word by which the metrics look up a decoded code: its CID, first byte low.
    std::uint16_t cidCodeWord(std::span<const std::uint8_t> bytes) const;
    // A code of four bytes that the CMap of a UTF-16 encoding splits off `bytes`: a surrogate
    // pair; not valid for any other code.
    PDFCodeCMap::Code surrogatePair(std::span<const std::uint8_t> bytes) const;

    // Opening the program is costly and most fonts' codes are all decided without it.
    const OwnEncoding& readOwnEncoding() const;
    // Fills the one-byte tables once the fields above are set (simple fonts only).
    void fillTables();

    // The character of a one-byte code and its whole text where that is several units; false
    // when they take the font's own encoding and `own` is null.
    bool fillByte(std::uint8_t byte, const OwnEncoding* own, char16_t& character,
                  std::u16string_view& text) const;

    // The text of several units that ToUnicode, Differences or the font's own encoding give a
    // one-byte code, if any; none when it takes the own encoding and `own` is null.
    std::optional<std::u16string_view> singleByteText(std::uint8_t byte,
                                                      const OwnEncoding* own) const;

    // The character the identity ToUnicode gives a two-byte code (first byte high); 0 for none.
    char16_t identityUnit(std::uint32_t code) const;

    // The whole text of a CID-keyed code word when it has several units; empty otherwise.
    std::u16string_view cidText(std::uint16_t codeWord) const;

    char16_t differencesChar(std::uint16_t code) const;

    char16_t convertCIDCharacter(std::uint16_t codeWord) const;

    char16_t convertEncodingCharacter(const std::uint8_t* bytes, std::int32_t length) const;

    char16_t singleByte(std::uint8_t byte) const;
    std::u16string_view singleText(std::uint8_t byte) const;

    // A one-byte code: ToUnicode, then Differences, then the font's own encoding where it has
    // one, else the character set; none when it takes the own encoding and `own` is null.
    // Control characters do not decode.
    std::optional<char16_t> singleByteUncached(std::uint8_t byte, const OwnEncoding* own) const;

    // The Unicode value of a code word, for measuring it with the system font: only a font
    // without a descendant is, so never a code of an embedded or a predefined CMap.
    char32_t unicodeOf(std::uint16_t codeWord) const;

    // A 16-bit code word with its two bytes exchanged.
    static std::uint16_t swapBytes(std::uint16_t code) {
        return static_cast<std::uint16_t>((code << 8) | (code >> 8));
    }
    // The string value under `key` of a dictionary (may be null); null when it has none.
    static const std::string* stringAt(const PDFValue* dict, std::string_view key);
    // The font's BaseFont without a subset prefix ("ABCDEF+"); empty when it has none.
    static std::string_view baseFontName(const PDFValue& font);
    // Whether the font's descriptor names an embedded program.
    static bool hasProgramEntry(const PDFValue& font);
};

}  // namespace qm
