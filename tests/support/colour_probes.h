// Colours read back from drawn pages, for tests.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <initializer_list>

namespace qm::test {

enum class Colour { White, Red, Blue, Other };

// The margins tolerate slight rounding in drawing. A blended edge pixel such as (255, 128, 128)
// meets none of the three tests and counts as Other, so probes belong well inside an area.
inline Colour colourAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    if (r > 240 && g > 240 && b > 240) {
        return Colour::White;
    }
    if (r > 200 && g < 40 && b < 40) {
        return Colour::Red;
    }
    if (r < 40 && g < 40 && b > 200) {
        return Colour::Blue;
    }
    return Colour::Other;
}

struct Probe {
    int x, y;
    Colour colour;
};

// A null image ends only this helper; the calling test goes on.
inline void expectProbes(const QImage& image, std::initializer_list<Probe> probes) {
    ASSERT_FALSE(image.isNull());
    for (const Probe& p : probes) {
        EXPECT_EQ(colourAt(image, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }
}

}  // namespace qm::test
