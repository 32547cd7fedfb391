/*
 * Checks that toQImage carries a Bitmap over to a QImage pixel for pixel, and that scaledSmooth
 * gives the same result as Qt's smooth scaling. The second test leans on the first: both sides of
 * its comparison pass through toQImage, so the scaling result means little while the conversion
 * test fails.
 */
#include "display/bitmap_image.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/bitmap_scaling.h"

namespace qm {
namespace {

TEST(BitmapImageTest, KeepsPixelsAndTellsOpaqueFromAlpha) {
    EXPECT_TRUE(toQImage(Bitmap()).isNull());
    for (const Bitmap::Format format : {Bitmap::Format::Opaque, Bitmap::Format::Alpha}) {
        Bitmap bitmap(3, 2, format);
        // An RGB32 image reads back alpha 255 for every pixel, so the opaque case has to store 255
        // for the comparison below to hold; 40 can survive only in the alpha format.
        bitmap.row(0)[2] = argb(10, 20, 30, format == Bitmap::Format::Alpha ? 40 : 255);
        bitmap.row(1)[0] = rgb(200, 100, 0);
        const QImage image = toQImage(bitmap);
        ASSERT_EQ(image.size(), QSize(3, 2));
        EXPECT_EQ(image.format(),
                  format == Bitmap::Format::Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(image.pixel(x, y), bitmap.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

// Masks used to be scaled by Qt; the headless scaling must give the very same pixels.
TEST(BitmapImageTest, SmoothScalingMatchesQtPixelForPixel) {
    // The fixed seed gives the same pixels on every run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    const std::pair<QSize, QSize> sizes[] = {
        {{1, 1}, {4, 2}},   {{2, 1}, {5, 3}},   {{5, 10}, {31, 22}},  {{40, 30}, {7, 5}},
        {{30, 7}, {9, 25}}, {{6, 33}, {20, 4}}, {{13, 13}, {13, 40}}, {{64, 3}, {1, 1}},
    };
    for (const auto& [from, to] : sizes) {
        Bitmap source(from.width(), from.height(), Bitmap::Format::Opaque);
        for (int y = 0; y < source.height(); ++y) {
            for (Argb& p : source.row(y)) {
                p = random() | 0xFF000000u;
            }
        }
        const QImage expected =
            toQImage(source).scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage got = toQImage(scaledSmooth(source, to.width(), to.height()));
        EXPECT_EQ(got, expected) << from.width() << "x" << from.height() << " to " << to.width()
                                 << "x" << to.height();
    }
}

}  // namespace
}  // namespace qm
