/*
 * Checks the conversions between UTF-16 units, code points and UTF-8, mostly at the edges of each
 * range. Lone surrogates are treated in two ways: encoding to UTF-8 replaces them, while reading
 * the first or last code point hands them back unchanged.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(Utf8Test, EncodesEachLengthAndReplacesLoneSurrogates) {
    struct Case {
        const char* name;
        std::u16string text;
        std::string expected;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"empty", u"", ""},
        {"ascii with a zero unit", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"two bytes", u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},
        {"three bytes", u"\u0800\u20AC\uFFFF", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
        {"pair", u"x\U0001F600y", "x\xF0\x9F\x98\x80y"},
        {"highest pair", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"high at the end", u"a\xD83D", "a" + replacement},
        {"low alone", u"\xDE00z", replacement + "z"},
        {"high before a non-low", u"\xD83Dz", replacement + "z"},
        {"pair reversed", u"\xDE00\xD83D", replacement + replacement},
        {"two highs then a low", u"\xD83D\xD83D\xDE00", replacement + "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUtf8(c.text), c.expected) << c.name;
    }
}

TEST(Utf8Test, AppendsCodePointsAsOneUnitOrASurrogatePair) {
    std::u16string text;
    for (const char32_t c :
         {U'A', U'\u3042', U'\uFFFD', U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
        appendUtf16(text, c);
    }
    EXPECT_EQ(text, u"A\u3042\uFFFD\U00010000\U0001F600\U0010FFFF");
    // Three code points below U+10000 take one unit each and three from there up take two: 3 + 6 =
    // 9.
    EXPECT_EQ(text.size(), 9u);
}

TEST(Utf8Test, TellsSurrogatesAndTheCodePointsAtEitherEnd) {
    struct Case {
        const char* name;
        std::u16string text;
        char32_t first;
        char32_t last;
    };
    const Case cases[] = {
        {"empty", u"", 0, 0},
        {"one unit", u"A", U'A', U'A'},
        {"pairs at both ends", u"\U0001F600x\U00020B9F", U'\U0001F600', U'\U00020B9F'},
        {"a pair alone", u"\U0010FFFF", U'\U0010FFFF', U'\U0010FFFF'},
        {"lone high surrogates", u"\xD83Dx\xD842", 0xD83D, 0xD842},
        {"lone low surrogates", u"\xDE00x\xDF9F", 0xDE00, 0xDF9F},
        {"a pair reversed", u"\xDE00\xD83D", 0xDE00, 0xD83D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstCodePoint(c.text), c.first);
        EXPECT_EQ(lastCodePoint(c.text), c.last);
    }
    struct Unit {
        char32_t value;
        bool high;
        bool low;
    };
    // These values sit on both sides of each range limit. 0x1D800 has the low 16 bits of a high
    // surrogate, so a check that narrowed its argument to 16 bits would fail here.
    const Unit units[] = {{0xD7FF, false, false}, {0xD800, true, false}, {0xDBFF, true, false},
                          {0xDC00, false, true},  {0xDFFF, false, true}, {0xE000, false, false},
                          {0x1D800, false, false}};
    for (const Unit& u : units) {
        SCOPED_TRACE(static_cast<unsigned>(u.value));
        EXPECT_EQ(isHighSurrogate(u.value), u.high);
        EXPECT_EQ(isLowSurrogate(u.value), u.low);
        EXPECT_EQ(isSurrogate(u.value), u.high || u.low);
    }
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(joinSurrogates(0xD83D, 0xDE00), U'\U0001F600');
    EXPECT_EQ(joinSurrogates(0xDBFF, 0xDFFF), U'\U0010FFFF');
}

}  // namespace
}  // namespace qm
