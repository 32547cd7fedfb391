/*
 * Checks three lookups on font strings: the style a font name tells, the base name left once a
 * subset tag and a trailing encoding name are taken off, and the character collection an ordering
 * string stands for. The lookups are called with literals and share no state, so the checks can
 * run in any order.
 */
#include "platform/cjk_font_style.h"

#include <gtest/gtest.h>

namespace {

using qm::CjkCollection;
using qm::CjkFontStyle;

TEST(CjkFontStyleTest, NamesTellSerifSansAndBold) {
    constexpr CjkFontStyle serif{true, false};
    constexpr CjkFontStyle serifBold{true, true};
    constexpr CjkFontStyle sans{false, false};
    constexpr CjkFontStyle sansBold{false, true};
    const struct {
        const char* name;
        // The hint for names that tell no design. Rows whose name does tell one pass the opposite
        // hint, so a lookup that merely echoed the hint would fail them.
        bool serifWhenUnknown;
        CjkFontStyle style;
    } cases[] = {
        {"HeiseiMin-W3", false, serif},
        {"HeiseiKakuGo-W5", true, sans},
        {"Ryumin-Light", false, serif},
        {"GothicBBB-Medium", true, sans},
        {"MS-Mincho", false, serif},
        {"MS-PGothic", true, sans},
        {"MS-Gothic,Bold", true, sansBold},
        {"MS-Mincho,Bold", false, serifBold},
        {"KozMinPro-Regular", false, serif},
        {"KozGoPr6N-Bold", true, sansBold},
        {"MidashiGo-MB31", true, sans},
        {"HiraKakuPro-W6", true, sansBold},
        {"HiraMinProN-W6", false, serifBold},
        {"HiraMinPro-W3", false, serif},
        {"HeiseiKakuGo-W9", true, sansBold},
        {"FutoGoB101-Bold", true, sansBold},
        {"IPAexMincho", false, serif},
        {"STSong-Light", false, serif},
        {"MSung-Light", false, serif},
        {"SimSun", false, serif},
        {"SimHei", true, sans},
        {"MHei-Medium", true, sans},
        {"HYSMyeongJo-Medium", false, serif},
        {"HYGoThic-Medium", true, sans},
        {"Batang", false, serif},
        {"Dotum", true, sans},
        {"NotoSansCJKjp-Regular", true, sans},
        {"NotoSerifCJKjp-Black", false, serifBold},
        // No design in the name: the hint decides; W3 and W5 are not heavy, W10 is.
        {"Osaka", true, serif},
        {"Osaka", false, sans},
        {"Foo-W5", true, serif},
        {"Foo-W10", true, serifBold},
        {"", false, sans},
    };
    for (const auto& c : cases) {
        // A failure prints the name alone; the rows for "Osaka" differ by their hint and need
        // telling apart by the expected style.
        EXPECT_EQ(qm::cjkFontStyleOf(c.name, c.serifWhenUnknown), c.style) << c.name;
    }
}

TEST(CjkFontStyleTest, BaseNamesAndCollections) {
    // The hyphen before the encoding name goes with it, but the hyphen inside "HeiseiMin-W3"
    // stays.
    EXPECT_EQ(qm::cjkBaseFontName("HeiseiMin-W3-90ms-RKSJ-H", "90ms-RKSJ-H"), "HeiseiMin-W3");
    EXPECT_EQ(qm::cjkBaseFontName("ABCDEF+MS-Mincho", "Identity-H"), "MS-Mincho");
    EXPECT_EQ(qm::cjkBaseFontName("ABCDEF+Ryumin-Light-EUC-H", "EUC-H"), "Ryumin-Light");
    EXPECT_EQ(qm::cjkBaseFontName("HeiseiMin-W3", "90ms-RKSJ-H"), "HeiseiMin-W3");
    // Taking "-H" off here would leave an empty name, so the string is kept whole.
    EXPECT_EQ(qm::cjkBaseFontName("-H", "H"), "-H");
    // A subset tag is six letters and a plus sign; two letters are part of the name.
    EXPECT_EQ(qm::cjkBaseFontName("AB+Font", ""), "AB+Font");

    EXPECT_EQ(qm::cjkCollectionOf("Japan1"), CjkCollection::Japan1);
    EXPECT_EQ(qm::cjkCollectionOf("GB1"), CjkCollection::GB1);
    EXPECT_EQ(qm::cjkCollectionOf("CNS1"), CjkCollection::CNS1);
    EXPECT_EQ(qm::cjkCollectionOf("Korea1"), CjkCollection::Korea1);
    EXPECT_EQ(qm::cjkCollectionOf("Identity"), std::nullopt);
    // The match is case-sensitive, and an unlisted ordering gives no collection rather than a
    // default one.
    EXPECT_EQ(qm::cjkCollectionOf("japan1"), std::nullopt);
}

}  // namespace
