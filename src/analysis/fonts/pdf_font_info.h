// The analysis of one font resource of a page: its encoding, writing direction, Differences,
// character mapping and metrics, and the decoding of its character codes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "analysis/fonts/pdf_font_encoding.h"
#include "analysis/fonts/pdf_glyph_info.h"
#include "analysis/objects/pdf_value.h"
#include "analysis/pipeline/pdf_font_table_budget.h"

namespace qm {

class PDFFontInfo {
    struct Decoding;

  public:
    // One character code taken from the front of a shown string.
    struct DecodedCode {
        // Bytes the code takes; at least 1 for a non-empty string, never beyond its end.
        std::size_t length = 0;
        // The character's first code unit; '.' when the code does not decode.
        char16_t character = u'.';
        // All the character's code units when there are several (a ligature, a surrogate pair);
        // empty when `character` is the whole text. Valid while the font lives.
        std::u16string_view text;
        // The code as the metrics take it: first byte low, second byte high.
        std::uint16_t codeWord = 0;
        // False for an escape sequence, which selects a character set and shows nothing.
        bool isCharacter = true;
    };

    // The character set an ISO-2022-JP string has shifted to so far.
    enum class ShiftMode { Ascii, Roman, Jis0208, Jis0212 };
    // The set a shown string starts in: the H and V encodings are two-byte JIS X 0208 codes
    // until an escape sequence switches.
    ShiftMode initialShiftMode() const {
        return needsEscapeSequenceAnalyze() ? ShiftMode::Jis0208 : ShiftMode::Ascii;
    }

    // `budget` (may be null: no limit) counts the font's character table; a table past it is
    // left out and the font decodes without it.
    // `stop` (may be null) is the run's stop flag: once it is set, the CMaps still to be read
    // are given up and the font decodes without them.
    explicit PDFFontInfo(std::shared_ptr<const PDFValue> fontResource,
                         PDFFontTableBudget* budget = nullptr,
                         const std::atomic<bool>* stop = nullptr);
    explicit PDFFontInfo(PDFValue fontResource, PDFFontTableBudget* budget = nullptr,
                         const std::atomic<bool>* stop = nullptr);

    // What the threads of one run may share of a font: its value and its decoding, which
    // never change once made. The metrics hold the size in use, so each thread has its own.
    class Shared {
      public:
        // The same for every copy of one font's share: keys the fonts a thread makes from it.
        const void* identity() const { return resource_.get(); }

      private:
        friend class PDFFontInfo;
        Shared() = default;
        std::shared_ptr<const PDFValue> resource_;
        std::shared_ptr<const Decoding> decoding_;
    };
    Shared shared() const;
    // A font with the value and decoding of another font (made on any thread) and metrics of
    // its own.
    explicit PDFFontInfo(const Shared& shared);

    ~PDFFontInfo();
    PDFFontInfo(const PDFFontInfo&) = delete;
    PDFFontInfo& operator=(const PDFFontInfo&) = delete;

    // The encoding named exactly by a string value; PDFFontEncodingUnknown otherwise.
    static std::int32_t encodingFromEncodingName(const PDFValue* name);

    std::int32_t encoding() const;
    PDFCharacterSet nsEncoding() const;
    bool isVertical() const;
    bool isCIDMapping() const;
    bool needsEscapeSequenceAnalyze() const;
    PDFGlyphInfo* glyphInfo() const { return _glyphInfo.get(); }

    // Forwards the size of a Tf operator, as given, to the metrics.
    void setFontSize(double size);

    // The first UTF-16 unit of the Differences text of `code`; 0 when there is none.
    char16_t differencesChar(std::uint16_t code) const;
    // For the Identity encodings, the first unit of the mapping's text for the code word
    // (first byte low); 0 otherwise or when unmapped.
    char16_t convertCIDCharacter(std::uint16_t codeWord) const;
    // The first unit of the bytes decoded by the font: through a simple font's ToUnicode
    // first, then its character set; 0 for the Identity encodings and undecodable bytes.
    char16_t convertEncodingCharacter(const std::uint8_t* bytes, std::int32_t length) const;
    // Bytes after the first that belong to the code (escape kinds for ISO-2022-JP).
    std::int32_t byteCountForByteString(const std::uint8_t* bytes, std::int64_t length) const;

    // Takes the next character code of a shown string and decodes it.
    DecodedCode decodeCode(std::span<const std::uint8_t> bytes) const;
    // The same, carrying the shift state of the ISO-2022-JP encodings from code to code.
    DecodedCode decodeCode(std::span<const std::uint8_t> bytes, ShiftMode& mode) const;

    const PDFValue& fontResource() const { return *_fontResource; }

    // The advance of the font's one-byte space (code 32 reading as a space) per unit of font
    // size; 0 when the font has no such space or gives it no width of its own.
    double spaceWidthEm() const;

  private:
    DecodedCode decodeShifted(std::span<const std::uint8_t> bytes, ShiftMode& mode) const;

    std::shared_ptr<const PDFValue> _fontResource;
    std::shared_ptr<const Decoding> _decoding;
    std::unique_ptr<PDFGlyphInfo> _glyphInfo;
    // spaceWidthEm(), measured at its first use.
    mutable std::optional<double> _spaceWidthEm;

    void makeGlyphInfo();
};

}  // namespace qm
