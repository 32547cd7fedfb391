// The character a decoded code shows in the page text.
#pragma once

#include <string_view>

namespace qm {

// TAB, LF, FF and CR: the control characters that show as a space.
constexpr bool pdfIsWhiteSpaceControl(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// White-space controls read as a space; other control characters (and 0, no character) as '.'.
constexpr char16_t pdfVisibleCharacter(char16_t c) {
    if (pdfIsWhiteSpaceControl(c)) {
        return u' ';
    }
    return c == 0 || c < 0x20 || c == 0x7F ? u'.' : c;
}

// The letters a typographic ligature (U+FB00 to U+FB06) reads as; empty for any other character.
constexpr std::u16string_view pdfLigatureLetters(char16_t c) {
    constexpr std::u16string_view kLetters[] = {u"ff",  u"fi",      u"fl", u"ffi",
                                                u"ffl", u"\u017Ft", u"st"};
    return c >= 0xFB00 && c <= 0xFB06 ? kLetters[c - 0xFB00] : std::u16string_view();
}

}  // namespace qm
