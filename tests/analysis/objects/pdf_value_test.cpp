/*
 * Pins down how PDF values convert to numbers and how dictionary entries are looked up, including
 * the input that yields nullopt or nullptr.
 */
#include "analysis/objects/pdf_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm {
namespace {

TEST(PDFValueTest, NumbersConvertWithSaturation) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    struct Row {
        double value;
        std::int32_t expected;
    };
    // Fractions are cut toward zero, so -12.9 gives -12, not -13. -2147483649.0 is one below kMin
    // and clamps to it, while NaN gives 0.
    const Row rows[] = {
        {12.9, 12},
        {-12.9, -12},
        {1e300, kMax},
        {-1e300, kMin},
        {2147483647.5, kMax},
        {-2147483649.0, kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(pdfSaturatedInt(row.value), row.expected);
    }
    // Unlike the huge but finite 1e300 above, which clamps, infinity read through integer() counts
    // as no number.
    EXPECT_EQ(PDFValue(std::numeric_limits<double>::infinity()).integer(), std::nullopt);
}

TEST(PDFValueTest, StringsWhereNumbersBelongReadTheirLeadingNumber) {
    struct Row {
        const char* text;
        std::optional<double> expected;
    };
    const Row rows[] =
        {
            {"250", 250.0}, {"250abc", 250.0},     {"-12.5pt", -12.5}, {" +3", 3.0},
            {".5", 0.5},    {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
            {"1,5", 1.0},  // never the locale's decimal comma
        };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(PDFValue(row.text).real(), row.expected);
    }
    // A one-element array isn't unwrapped to its number, and true doesn't read as 1.
    EXPECT_EQ(PDFValue(PDFArray{1}).real(), std::nullopt);
    EXPECT_EQ(PDFValue(true).real(), std::nullopt);
}

TEST(PDFValueTest, FindLooksOnlyIntoDictionaries) {
    const PDFValue dict = PDFDictionary{{"W", PDFArray{1, 2}}, {"Name", "X"}};
    // ASSERT ends the test on a null result, because the next line dereferences it.
    ASSERT_NE(dict.find("W"), nullptr);
    EXPECT_EQ(dict.find("W")->array()->size(), 2u);
    EXPECT_EQ(*dict.find("Name")->string(), "X");
    // Keys are case-sensitive.
    EXPECT_EQ(dict.find("w"), nullptr);
    EXPECT_EQ(PDFValue(PDFArray{"W"}).find("W"), nullptr);
}

}  // namespace
}  // namespace qm
