// The codes of the ISO-2022-JP encodings: escape sequences shift between one-byte ASCII or JIS
// Roman and two-byte JIS X 0208 or JIS X 0212 codes.
#include "analysis/fonts/pdf_font_info.h"

#include <array>

#include "analysis/fonts/pdf_character_sets.h"
#include "analysis/fonts/pdf_font_decoding.h"

namespace qm {

// Decodes one code from the front of bytes, which must not be empty. The mode carries the current
// shift from one call to the next, so codes must be decoded in order with the same variable. An
// escape sequence changes the mode and is returned as a code that is no character.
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
            // An unknown or incomplete escape uses up one byte and leaves the mode alone, so
            // decoding goes on at the next byte.
            default:
                break;
        }
        return code;
    }
    // Bytes outside 0x21 to 0x7E, such as a space or a line feed, stay one-byte codes even in a
    // two-byte mode, and do not end that mode.
    const bool doubleByte = (mode == ShiftMode::Jis0208 || mode == ShiftMode::Jis0212) &&
                            first >= 0x21 && first <= 0x7E;
    char16_t character = 0;
    if (doubleByte) {
        if (bytes.size() >= 2) {
            code.length = 2;
            // The first byte goes in the low half: 0x24 0x22 becomes 0x2224.
            code.codeWord = static_cast<std::uint16_t>(first | (bytes[1] << 8));
            // The character is decoded from a complete sequence with its own escape in front. JIS
            // X 0208 needs five bytes and leaves the sixth element out of the span; JIS X 0212 has
            // a longer escape and uses all six.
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
    // Whatever did not decode, including a lone lead byte at the end and a zero byte, shows as a
    // full stop.
    code.character = character != 0 ? character : u'.';
    return code;
}

}  // namespace qm
