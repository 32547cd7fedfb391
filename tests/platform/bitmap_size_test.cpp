/*
 * Checks how a requested size in doubles becomes whole pixel dimensions, or none when a side is
 * under one pixel or not finite.
 */
#include "platform/bitmap_size.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm {
namespace {

TEST(BitmapSizeTest, Table) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        SizeD requested;
        bool made;
        int width, height;
    };
    // The caps shrink both sides by one factor: 16384 / 32768 = 0.5 turns 100 into 50, and 10000 ×
    // 10000 is scaled by 0.8192.
    const Case cases[] = {
        {{400, 200.9}, true, 400, 200},  // fractions dropped
        {{0, 100}, false, 0, 0},
        {{100, 0.5}, false, 0, 0},  // under one pixel
        {{-10, 100}, false, 0, 0},
        {{inf, 100}, false, 0, 0},
        {{100, nan}, false, 0, 0},
        {{32768, 100}, true, 16384, 50},     // side cap, uniform
        {{10000, 10000}, true, 8192, 8192},  // pixel cap, uniform
    };
    for (const Case& c : cases) {
        const auto size = bitmapSizeFor(c.requested);
        // Ends the test on a mismatch, so a later row is not checked after a failure here.
        ASSERT_EQ(size.has_value(), c.made) << c.requested.width << "x" << c.requested.height;
        if (size) {
            EXPECT_EQ(size->width, c.width);
            EXPECT_EQ(size->height, c.height);
            EXPECT_LE(static_cast<long long>(size->width) * size->height, kMaxBitmapPixels);
        }
    }
}

}  // namespace
}  // namespace qm
