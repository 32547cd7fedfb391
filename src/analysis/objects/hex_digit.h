#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// The value of one hexadecimal digit; -1 for any other character.
constexpr int hexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The value of hexadecimal digits, modulo 2^32; none when any character is not a digit.
constexpr std::optional<std::uint32_t> hexNumberValue(std::string_view digits) {
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int d = hexDigitValue(static_cast<unsigned char>(c));
        if (d < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
}

}  // namespace qm
