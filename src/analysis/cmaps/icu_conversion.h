// Byte sequences decoded with ICU's converters, each sequence as if converted alone.
#pragma once

#include <unicode/ucnv.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qm {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter of our own that stops at the first byte sequence it cannot map; null when ICU has
// none of that name.
Converter openConverter(const char* name);

// The first unit of the characters that `bytes` (at most four) decode to alone, or 0 when they
// do not decode.
char16_t convertOne(UConverter* converter, std::span<const std::uint8_t> bytes);

// convertOne of every `length`-byte sequence in `bytes`, with one conversion over all of them.
std::vector<char16_t> convertEach(UConverter* converter, std::span<const std::uint8_t> bytes,
                                  std::size_t length);

}  // namespace qm
