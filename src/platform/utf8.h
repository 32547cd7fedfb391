// Conversions between UTF-16 and other forms of text.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// Surrogate pairs become one code point; a surrogate without its partner becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// Appends `c` to `out` as one UTF-16 unit, or as a surrogate pair above the Basic Multilingual
// Plane.
void appendUtf16(std::u16string& out, char32_t c);

}  // namespace qm
