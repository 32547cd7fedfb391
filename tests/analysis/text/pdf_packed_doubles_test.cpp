/*
 * Checks that packed doubles read back bit for bit and that the packing picks an index where
 * values repeat and plain storage where they do not. The helpers build inputs with a known number
 * of distinct values, and each case states whether `indexed` should hold for its input. Distinct
 * means distinct in bits, so 0.0 and -0.0 count as two values and NaNs of either sign have to
 * survive.
 */
#include "analysis/text/pdf_packed_doubles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

std::vector<double> repeating(std::size_t count, std::size_t distinct, double step) {
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(static_cast<double>(i % distinct) * step + 0.1);
    }
    return values;
}

// Each value four times in a row, wrapping after `distinct` values.
std::vector<double> runsOfFour(std::size_t count, std::size_t distinct) {
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(static_cast<double>(i / 4 % distinct) * 0.25);
    }
    return values;
}

std::vector<double> allDistinct(std::size_t count) {
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(72.0 + static_cast<double>(i) / 3);
    }
    return values;
}

TEST(PDFPackedDoublesTest, EveryValueReadsBackBitForBit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* name;
        std::vector<double> values;
        bool indexed;
    };
    std::vector<double> signedZeros;
    for (int i = 0; i < 40; ++i) {
        signedZeros.push_back(i % 2 == 0 ? 0.0 : -0.0);
    }
    std::vector<double> odd = repeating(300, 7, 1.0 / 3);
    odd[5] = nan;
    odd[6] = -nan;
    odd[7] = tiny;
    odd[8] = -std::numeric_limits<double>::infinity();
    // A 16-bit index tells 65536 values apart, 0 to 65535: exactly that many are still indexed,
    // while 70000 are stored plainly although each one repeats at least four times. Two equal
    // values are already enough for an index, a single value is not.
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"one value", {3.25}, false},
        {"two equal values", {0.7, 0.7}, true},
        {"baselines of a page", repeating(2000, 40, 12.000001), true},
        {"signed zeros stay apart", signedZeros, true},
        {"NaNs, denormals and infinities", odd, true},
        {"mostly distinct", allDistinct(2000), false},
        {"more distinct values than 16-bit indices reach", runsOfFour(300000, 70000), false},
        {"as many distinct values as 16-bit indices reach", runsOfFour(300000, 65536), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PDFPackedDoubles packed(c.values);
        EXPECT_EQ(packed.indexed(), c.indexed);
        ASSERT_EQ(packed.size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            // Comparing bits keeps the NaN entries testable, as a NaN is unequal to itself.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(packed[i]),
                      std::bit_cast<std::uint64_t>(c.values[i]))
                << i;
        }
    }
}

}  // namespace
