/*
 * Pins down how bytes from PDF strings and names become text. The decoders give either the text or
 * nothing at all, so one bad byte in the part that is read rejects the whole input instead of
 * being replaced. The UTF-8 decoder stops at a zero byte, while the ASCII one keeps it.
 */
#include "application/annotations/pdf_text_decoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using annotations::asciiText;
using annotations::utf8TextUpToZero;

TEST(PdfTextDecodingTest, Utf8UpToTheFirstZeroByte) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::optional<std::string> text;
    };
    // The s suffix keeps an embedded zero: without it the literal would be cut at that byte before
    // the decoder saw it.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain", "plain"},
        {"cut\0after"s, "cut"},
        {"\0"s, ""},
        // Invalid bytes after the zero do not matter.
        {"ok\0\xFF"s, "ok"},
        {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
        {"\xFF", std::nullopt},
        {"\xC3", std::nullopt},              // cut short
        {"\xE6\x97", std::nullopt},          // cut short
        {"\xC0\xAF", std::nullopt},          // overlong
        {"\xE0\x80\xAF", std::nullopt},      // overlong
        {"\xF0\x80\x80\xAF", std::nullopt},  // overlong
        {"\xED\xA0\x80", std::nullopt},      // surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
        {"\xE6\x41\xA5", std::nullopt},      // missing continuation
        {"\x80", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8TextUpToZero(c.bytes), c.text) << testing::PrintToString(c.bytes);
    }
}

TEST(PdfTextDecodingTest, AsciiKeepsEveryByteBelow0x80) {
    using namespace std::string_literals;
    EXPECT_EQ(asciiText("a\0b\x7F"s), "a\0b\x7F"s);
    EXPECT_EQ(asciiText("caf\xC3\xA9"), std::nullopt);
    EXPECT_EQ(asciiText("\x80"), std::nullopt);
    EXPECT_EQ(annotations::nameText(QPDFObjectHandle::newName("/GoTo")), "GoTo");
    // A #xx group in a PDF name stands for one byte, so this name holds C3 A9 after the A.
    // nameText passes the bytes on without the slash, and the ASCII variant refuses them.
    EXPECT_EQ(annotations::nameText(QPDFObjectHandle::parse("/A#C3#A9")), "A\xC3\xA9");
    EXPECT_EQ(annotations::asciiNameText(QPDFObjectHandle::parse("/A#C3#A9")), std::nullopt);
    EXPECT_EQ(annotations::nameText(QPDFObjectHandle::newString("GoTo")), std::nullopt);
}

}  // namespace
