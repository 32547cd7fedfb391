#include "analysis/cmaps/icu_conversion.h"

#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>

namespace qm {

Converter openConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    return U_FAILURE(status) ? nullptr : std::move(converter);
}

char16_t convertOne(UConverter* converter, std::span<const std::uint8_t> bytes) {
    if (converter == nullptr || bytes.size() > 4) {
        return 0;
    }
    std::array<char, 4> source{};
    for (std::size_t i = 0; i < bytes.size() && i < source.size(); ++i) {
        source[i] = static_cast<char>(bytes[i]);
    }
    std::array<UChar, 8> target{};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t length =
        ucnv_toUChars(converter, target.data(), static_cast<int32_t>(target.size()), source.data(),
                      static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) || length < 1) {
        return 0;
    }
    return static_cast<char16_t>(target[0]);
}

namespace {

// Stands for a byte sequence that does not decode; the converters used here never give it.
constexpr UChar kUndecodable = 0xFFFF;

void markUndecodable(const void* /*context*/, UConverterToUnicodeArgs* args,
                     const char* /*codeUnits*/, int32_t /*length*/, UConverterCallbackReason reason,
                     UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kUndecodable, 1, 0, status);
}

}  // namespace

// A sequence whose characters do not start and end on its own bounds in the whole conversion is
// converted alone.
std::vector<char16_t> convertEach(UConverter* converter, std::span<const std::uint8_t> bytes,
                                  std::size_t length) {
    const std::size_t count = bytes.size() / length;
    std::vector<char16_t> result(count, 0);
    if (converter == nullptr || count == 0) {
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    ucnv_setToUCallBack(converter, markUndecodable, nullptr, nullptr, nullptr, &status);
    // A byte gives at most one unit, a character at most two.
    std::vector<UChar> units(bytes.size() * 2 + 2);
    std::vector<int32_t> offsets(units.size(), -1);
    UChar* target = units.data();
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    const char* const end = begin + bytes.size();
    const char* source = begin;
    ucnv_toUnicode(converter, &target, units.data() + units.size(), &source, end, offsets.data(), 1,
                   &status);
    UErrorCode restored = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &restored);
    const auto produced = static_cast<std::size_t>(target - units.data());
    // The first unit made from the bytes at each offset (-1: none starts there).
    std::vector<std::ptrdiff_t> firstUnit(bytes.size() + 1, -1);
    if (U_SUCCESS(status) && source == end) {
        for (std::size_t i = produced; i-- > 0;) {
            if (offsets[i] >= 0 && static_cast<std::size_t>(offsets[i]) < bytes.size()) {
                firstUnit[static_cast<std::size_t>(offsets[i])] = static_cast<std::ptrdiff_t>(i);
            }
        }
        firstUnit[bytes.size()] = static_cast<std::ptrdiff_t>(produced);
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t start = k * length;
        const std::ptrdiff_t first = firstUnit[start];
        const std::ptrdiff_t next = firstUnit[start + length];
        if (first >= 0 && next > first) {
            // Like a conversion of the sequence alone that stops at the first error.
            const auto own = std::span(units).subspan(static_cast<std::size_t>(first),
                                                      static_cast<std::size_t>(next - first));
            const bool decodes = std::find(own.begin(), own.end(), kUndecodable) == own.end();
            result[k] = decodes ? static_cast<char16_t>(own.front()) : 0;
        } else {
            result[k] = convertOne(converter, bytes.subspan(start, length));
        }
    }
    return result;
}

}  // namespace qm
