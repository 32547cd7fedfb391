// The characters of the Japanese multi-byte encodings' codes, compiled from ICU's converters
// when the program is built: Shift_JIS as Windows code page 932 has it, and EUC-JP with its
// JIS X 0208, half-width katakana and JIS X 0212 codes. 0 marks a code that does not decode.
#pragma once

#include <cstdint>

namespace qm {

// Shift_JIS lead bytes 0x81–0x9F and 0xE0–0xFC, trail bytes 0x40–0xFC.
inline constexpr int kShiftJisLeads = 60;
inline constexpr int kShiftJisTrails = 0xFC - 0x40 + 1;
// EUC-JP bytes 0xA1–0xFE, and 0x8E followed by 0xA1–0xDF.
inline constexpr int kEucBytes = 0xFE - 0xA1 + 1;
inline constexpr int kEucHalfWidth = 0xDF - 0xA1 + 1;

extern const char16_t kShiftJisSingles[256];
extern const char16_t kShiftJisPairs[kShiftJisLeads][kShiftJisTrails];
extern const char16_t kEucDoubles[kEucBytes][kEucBytes];
extern const char16_t kEucHalfWidthKatakana[kEucHalfWidth];
// The two bytes after 0x8F.
extern const char16_t kEucTriples[kEucBytes][kEucBytes];

}  // namespace qm
