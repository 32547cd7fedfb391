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
    EXPECT_EQ(text.size(), 9u);
}

}  // namespace
}  // namespace qm
