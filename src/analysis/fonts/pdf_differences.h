// The glyph names of an encoding dictionary's Differences array by character code.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "analysis/objects/pdf_value.h"

namespace qm {

// Elements of a Differences array read at most.
inline constexpr std::size_t kMaxDifferencesElements = 1u << 16;

// A number sets the code of the next name; each name takes the next code (from 0 before any
// number); other elements take up a code too. A later name for a code replaces an earlier one.
// Codes above 0xFFFF are dropped.
std::map<std::uint32_t, std::string> pdfDifferencesNames(const PDFValue& differences);

}  // namespace qm
