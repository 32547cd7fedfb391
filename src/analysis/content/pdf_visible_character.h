// The character a decoded code shows in the page text.
#pragma once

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

}  // namespace qm
