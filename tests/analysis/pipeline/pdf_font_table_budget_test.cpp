#include "analysis/pipeline/pdf_font_table_budget.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis/fonts/pdf_font_info.h"

namespace qm {
namespace {

// Codes 0x20-0xFF map to hiragana from U+3042 on; code 0x41 ('A') to U+3063.
const std::string kCmap = "1 beginbfrange\n<0020> <00FF> <3042>\nendbfrange\n";

PDFValue simpleFont(const std::string& cmap) {
    return PDFDictionary{{"Type", "Font"},
                         {"Subtype", "TrueType"},
                         {"BaseFont", "X"},
                         {"Encoding", "WinAnsiEncoding"},
                         {"ToUnicode", PDFStreamBytes{cmap}}};
}

PDFValue identityFont(const std::string& cmap) {
    return PDFDictionary{
        {"Type", "Font"},
        {"Subtype", "Type0"},
        {"BaseFont", "Y"},
        {"Encoding", "Identity-H"},
        {"ToUnicode", PDFStreamBytes{cmap}},
        {"DescendantFonts",
         PDFArray{PDFDictionary{
             {"Type", "Font"},
             {"Subtype", "CIDFontType2"},
             {"BaseFont", "Y"},
             {"CIDSystemInfo", PDFDictionary{{"Registry", "Adobe"}, {"Ordering", "Identity"}}}}}}};
}

char16_t simpleA(const PDFFontInfo& font) {
    const std::uint8_t a = 'A';
    return font.convertEncodingCharacter(&a, 1);
}

// The code word takes its first byte low: code 0x0041 is 0x4100.
char16_t identityA(const PDFFontInfo& font) {
    return font.convertCIDCharacter(0x4100);
}

TEST(PDFFontTableBudgetTest, AFontPastTheBudgetDecodesWithoutItsTable) {
    const std::size_t tableBytes =
        PDFFontTableBudget::tableBytes(PDFCmapParser::parseText(kCmap, PDFCmapKindUnicode));
    ASSERT_GT(tableBytes, 0u);
    struct Case {
        const char* name;
        std::size_t limit;
        char16_t simple;
        char16_t identity;
    };
    const Case cases[] = {
        {"table fits", tableBytes, u'\u3063', u'\u3063'},
        {"one byte short", tableBytes - 1, u'A', 0},
        {"no budget at all", 0, u'A', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFFontTableBudget forSimple(c.limit);
        EXPECT_EQ(simpleA(PDFFontInfo(simpleFont(kCmap), &forSimple)), c.simple);
        PDFFontTableBudget forIdentity(c.limit);
        EXPECT_EQ(identityA(PDFFontInfo(identityFont(kCmap), &forIdentity)), c.identity);
        EXPECT_LE(forSimple.used(), c.limit);
    }
    // Without a budget the table is always kept.
    EXPECT_EQ(simpleA(PDFFontInfo(simpleFont(kCmap))), u'\u3063');
}

TEST(PDFFontTableBudgetTest, ATableSharedByFontsCountsOnce) {
    const std::size_t tableBytes =
        PDFFontTableBudget::tableBytes(PDFCmapParser::parseText(kCmap, PDFCmapKindUnicode));
    // Room for one copy only: equal ToUnicode bytes give one cached table.
    PDFFontTableBudget budget(tableBytes + tableBytes / 2);
    const PDFFontInfo first(simpleFont(kCmap), &budget);
    const std::size_t afterFirst = budget.used();
    const PDFFontInfo second(simpleFont(kCmap), &budget);
    EXPECT_EQ(simpleA(first), u'\u3063');
    EXPECT_EQ(simpleA(second), u'\u3063');
    EXPECT_EQ(budget.used(), afterFirst);

    // Another table of the same size does not fit, and the budget is spent from then on: a
    // small table after it is not read either.
    const std::string other = "1 beginbfrange\n<0020> <00FF> <4E00>\nendbfrange\n";
    EXPECT_EQ(simpleA(PDFFontInfo(simpleFont(other), &budget)), u'A');
    EXPECT_FALSE(budget.hasRoom());
    EXPECT_EQ(simpleA(PDFFontInfo(simpleFont("1 beginbfchar\n<41> <00DF>\nendbfchar\n"), &budget)),
              u'A');
}

}  // namespace
}  // namespace qm
