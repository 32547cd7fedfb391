// Decoding of a font's bytes into characters, one character set at a time. The legacy sets come
// from ICU converters, as immutable tables that any thread may read: the Latin ones made at first
// use, the Japanese ones when the program is built.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/fonts/pdf_font_encoding.h"

namespace qm {

class PDFCharacterSets {
  public:
    // The first UTF-16 code unit of `bytes` decoded with `set`; 0 when they do not decode
    // (an unassigned or control code of a Latin set, an incomplete multi-byte code).
    static char16_t decodeFirst(PDFCharacterSet set, std::span<const std::uint8_t> bytes);

    // One byte through a single-byte set; 0 when the set has no character for it.
    static char16_t decodeByte(PDFCharacterSet set, std::uint8_t byte);

    // Builds the tables now instead of on first use.
    static void prepare();
};

}  // namespace qm
