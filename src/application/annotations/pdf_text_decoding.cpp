/*
 * Turns raw PDF bytes into text, or into nothing when they do not fit the encoding asked for. The
 * name functions strip the slash and pass the rest to the matching byte function. The UTF-8 path
 * cuts at a zero byte before it validates, while the ASCII path keeps zero bytes. Empty input
 * gives an empty text, which differs from no text.
 */
#include "application/annotations/pdf_text_decoding.h"

#include <algorithm>
#include <cstddef>

namespace annotations {

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out because they could only begin overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // Only the second byte needs a narrower range: E0 80 would be overlong, ED A0 would
            // start a surrogate, and F4 90 would pass U+10FFFF.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Checked before any later byte is read, so a sequence cut off at the end is refused
        // rather than read past.
        if (text.size() - i < length) {
            return false;
        }
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (!isContinuation(static_cast<unsigned char>(text[i + k]))) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::string_view upToZero(std::string_view bytes) {
    // Without a zero byte find returns npos, and the minimum then selects the whole text.
    return bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
}

// The result points into `name`, so callers keep the string in a local variable while they use it.
std::string_view withoutSlash(const std::string& name) {
    std::string_view text(name);
    if (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

std::optional<std::string> utf8TextUpToZero(std::string_view bytes) {
    const std::string_view text = upToZero(bytes);
    if (!isWellFormedUtf8(text)) {
        return std::nullopt;
    }
    return std::string(text);
}

std::optional<std::string> asciiText(std::string_view bytes) {
    if (std::any_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        return std::nullopt;
    }
    return std::string(bytes);
}

std::optional<std::string> nameText(QPDFObjectHandle name) {
    if (!name.isName()) {
        return std::nullopt;
    }
    const std::string text = name.getName();
    return utf8TextUpToZero(withoutSlash(text));
}

std::optional<std::string> asciiNameText(QPDFObjectHandle name) {
    if (!name.isName()) {
        return std::nullopt;
    }
    const std::string text = name.getName();
    return asciiText(withoutSlash(text));
}

}  // namespace annotations
