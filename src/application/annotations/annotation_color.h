// The colour of an annotation: components in a device colour space, with an alpha.
#pragma once

#include <array>
#include <cstddef>

struct AnnotationColor {
    enum class Space { Gray, RGB, CMYK };

    Space space = Space::Gray;
    // Gray uses the first component, RGB the first three, CMYK all four; the rest stay 0.
    std::array<double, 4> components{};
    double alpha = 1.0;

    static constexpr AnnotationColor black() { return {}; }

    constexpr std::size_t componentCount() const {
        return space == Space::Gray ? 1 : space == Space::RGB ? 3 : 4;
    }

    friend bool operator==(const AnnotationColor&, const AnnotationColor&) = default;
};
