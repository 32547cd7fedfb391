/*
 * Converts UTF-16 text to UTF-8 and takes single code points out of UTF-16 or appends them to it.
 * toUtf8 joins surrogate pairs and encodes through append, replacing a lone surrogate with U+FFFD.
 * firstCodePoint and lastCodePoint return a lone surrogate unchanged.
 */
#include "platform/utf8.h"

namespace qm {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte shows the length, and each following byte carries six bits: U+20AC becomes E2 82
// AC. The value is not checked against the Unicode maximum, 0x10FFFF.
void append(std::string& out, char32_t c) {
    const auto byte = [&](char32_t value) { out.push_back(static_cast<char>(value)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string toUtf8(std::u16string_view text) {
    std::string out;
    // A lower bound, as one unit can need up to three bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            append(out, joinSurrogates(unit, text[i + 1]));
            // Skips the low surrogate just used, which would otherwise count as a lone one.
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            append(out, kReplacement);
        } else {
            append(out, unit);
        }
    }
    return out;
}

char32_t firstCodePoint(std::u16string_view text) {
    // The 0 for empty text looks the same as a leading NUL character.
    if (text.empty()) {
        return 0;
    }
    if (text.size() >= 2 && isHighSurrogate(text[0]) && isLowSurrogate(text[1])) {
        return joinSurrogates(text[0], text[1]);
    }
    return text[0];
}

char32_t lastCodePoint(std::u16string_view text) {
    if (text.empty()) {
        return 0;
    }
    const std::size_t n = text.size();
    if (n >= 2 && isHighSurrogate(text[n - 2]) && isLowSurrogate(text[n - 1])) {
        return joinSurrogates(text[n - 2], text[n - 1]);
    }
    return text[n - 1];
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    // The remaining 20 bits split into two tens: U+1F600 leaves 0xF600, giving D83D and DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

}  // namespace qm
