/*
 * Checks smooth bitmap scaling against pixel values worked out by hand. Most inputs are single
 * rows built by rowOf, and firstRow turns a result back into a plain list, so horizontal scaling
 * can be compared as a list of colours. A uniform bitmap covers both axes at once. The remaining
 * tests pin down the treatment of alpha and the null bitmap returned for unusable input.
 */
#include "platform/bitmap_scaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

// Needs at least one pixel, because a bitmap of width 0 is null.
Bitmap rowOf(const std::vector<Argb>& pixels, Bitmap::Format format = Bitmap::Format::Opaque) {
    Bitmap bitmap(static_cast<int>(pixels.size()), 1, format);
    std::copy(pixels.begin(), pixels.end(), bitmap.row(0).begin());
    return bitmap;
}

// Copies the pixels, so the list stays valid after the bitmap is gone.
std::vector<Argb> firstRow(const Bitmap& bitmap) {
    const std::span<const Argb> row = bitmap.row(0);
    return {row.begin(), row.end()};
}

TEST(BitmapScalingTest, ShrinkingAveragesGrowingInterpolatesBetweenCentres) {
    struct Case {
        const char* name;
        std::vector<Argb> source;
        int width;
        std::vector<Argb> expected;
    };
    // Fractions are dropped when growing: a quarter of 255 is 63.75 and gives 63, three quarters
    // is 191.25 and gives 191. Centres outside the source take the edge pixel.
    const Case cases[] = {
        {"two into one: their mean", {rgb(0, 0, 0), rgb(200, 100, 50)}, 1, {rgb(100, 50, 25)}},
        {"four into two: pairwise means",
         {rgb(0, 0, 0), rgb(100, 100, 100), rgb(255, 255, 255), rgb(55, 55, 55)},
         2,
         {rgb(50, 50, 50), rgb(155, 155, 155)}},
        // Target centres fall at source positions -0.25, 0.25, 0.75 and 1.25.
        {"two into four: edges held, quarters between",
         {rgb(0, 0, 0), rgb(255, 255, 255)},
         4,
         {rgb(0, 0, 0), rgb(63, 63, 63), rgb(191, 191, 191), rgb(255, 255, 255)}},
        {"same size: unchanged", {rgb(1, 2, 3), rgb(4, 5, 6)}, 2, {rgb(1, 2, 3), rgb(4, 5, 6)}},
    };
    for (const Case& c : cases) {
        const Bitmap scaled = scaledSmooth(rowOf(c.source), c.width, 1);
        ASSERT_EQ(scaled.width(), c.width) << c.name;
        ASSERT_EQ(scaled.height(), 1) << c.name;
        EXPECT_FALSE(scaled.hasAlpha()) << c.name;
        EXPECT_EQ(firstRow(scaled), c.expected) << c.name;
    }
}

// The weights for each target pixel must add up to exactly one; any loss in rounding would show as
// a value slightly below the source's.
TEST(BitmapScalingTest, EveryTargetPixelOfAUniformBitmapKeepsItsValue) {
    Bitmap source(3, 5, Bitmap::Format::Alpha);
    for (int y = 0; y < source.height(); ++y) {
        std::fill(source.row(y).begin(), source.row(y).end(), argb(10, 120, 250, 77));
    }
    // The sizes shrink both axes, shrink one while growing the other in each direction, grow both,
    // and keep the original 3 × 5.
    for (const auto& [w, h] : {std::pair{1, 1}, {2, 9}, {7, 2}, {8, 11}, {3, 5}}) {
        const Bitmap scaled = scaledSmooth(source, w, h);
        ASSERT_EQ(scaled.width(), w);
        ASSERT_EQ(scaled.height(), h);
        EXPECT_TRUE(scaled.hasAlpha());
        for (const Argb p : scaled.pixels()) {
            ASSERT_EQ(p, argb(10, 120, 250, 77)) << w << "x" << h;
        }
    }
}

// Alpha is averaged like the colour channels: 0 and 200 give 100. An opaque bitmap must keep 0xFF
// in every pixel when grown along both axes.
TEST(BitmapScalingTest, AlphaIsScaledLikeAColourOpaqueStaysOpaque) {
    const Bitmap alpha =
        scaledSmooth(rowOf({argb(0, 0, 0, 0), argb(0, 0, 0, 200)}, Bitmap::Format::Alpha), 1, 1);
    EXPECT_EQ(alpha.pixel(0, 0), argb(0, 0, 0, 100));
    const Bitmap opaque = scaledSmooth(rowOf({rgb(9, 9, 9), rgb(9, 9, 9)}), 3, 2);
    for (const Argb p : opaque.pixels()) {
        EXPECT_EQ(alphaOf(p), 0xFFu);
    }
}

// A null source, a zero width and a negative height all give a null bitmap that callers can test
// for.
TEST(BitmapScalingTest, NullSourceOrSizeGivesNull) {
    EXPECT_TRUE(scaledSmooth(Bitmap(), 2, 2).isNull());
    EXPECT_TRUE(scaledSmooth(rowOf({rgb(1, 1, 1)}), 0, 2).isNull());
    EXPECT_TRUE(scaledSmooth(rowOf({rgb(1, 1, 1)}), 2, -1).isNull());
    EXPECT_TRUE(Bitmap(0, 3, Bitmap::Format::Opaque).isNull());
}

}  // namespace
}  // namespace qm
