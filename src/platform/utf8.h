// UTF-16 to UTF-8 conversion.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// Surrogate pairs become one code point; a surrogate without its partner becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

}  // namespace qm
