// What the analysis of a page extracts, as flag bits.
#pragma once

#include <cstdint>

using PDFParseTarget = std::int32_t;

// Font resources are analysed, so shown strings become positioned characters.
inline constexpr PDFParseTarget PDFParseTargetText = 16;
// Image resources are read, so image placements are recorded.
inline constexpr PDFParseTarget PDFParseTargetImage = 32;
