// The pages of a continuous layout that count as visible in a rectangle of the field.
#pragma once

#include <cstddef>

#include "display/pdf_field_layout.h"
#include "platform/geometry.h"

struct PageRange {
    std::size_t location = 0;
    std::size_t length = 0;

    bool contains(std::size_t index) const {
        return index >= location && index - location < length;
    }
    friend bool operator==(const PageRange&, const PageRange&) = default;
};

// From the page (or row of two) crossing the rectangle's top edge to the last page whose top
// lies at or above its bottom edge. `visible` is in field coordinates at magnification 1.
PageRange visiblePageRange(const pdf::pdf_field_layout& layout, const qm::RectD& visible);
