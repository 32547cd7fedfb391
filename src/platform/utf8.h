// Conversions between UTF-16 and other forms of text, and its surrogate pairs.
#pragma once

#include <string>
#include <string_view>

namespace qm {

constexpr bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr bool isSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}
// The code point of a high and a low surrogate.
constexpr char32_t joinSurrogates(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (low - 0xDC00u);
}

// The first and the last code point of `text`, a surrogate pair joined (a lone surrogate stands
// for itself); 0 for empty text.
char32_t firstCodePoint(std::u16string_view text);
char32_t lastCodePoint(std::u16string_view text);

// Surrogate pairs become one code point; a surrogate without its partner becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// Appends `c` to `out` as one UTF-16 unit, or as a surrogate pair above the Basic Multilingual
// Plane.
void appendUtf16(std::u16string& out, char32_t c);

}  // namespace qm
