// One page's record in the page-layout model: its box, index, placed centre and rotation.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/geometry.h"

namespace pdf {

struct pdf_page_info {
    // The page's box in PDF user space (the crop box for the page view).
    qm::RectD box;
    // 0-based page index.
    std::size_t index = 0;
    // Centre of the displayed frame in field coordinates (top-left origin, y down).
    qm::PointD center;
    // Clockwise quarter turns, 0 to 3.
    int rotation = 0;

    friend bool operator==(const pdf_page_info&, const pdf_page_info&) = default;
};

// A per-page action handed to the model's records.
using page_action = std::function<void(const pdf_page_info&)>;

// Quarter turns of a /Rotate angle: the remainder keeps the angle's sign, so -90 is 3 turns;
// angles that are not multiples of 90 give 0.
int quarter_turns_from_degrees(int degrees);

// Size on screen at magnification 1: width and height swap for quarter turns 1 and 3.
qm::SizeD displayed_size(const pdf_page_info& page);

// The displayed frame centred on the page's centre, everything multiplied by `scale`.
qm::RectD frame_at_scale(const pdf_page_info& page, double scale);

// Bounds of the page's layer: the unrotated box size times `scale`, at the origin.
qm::RectD bounds_at_scale(const pdf_page_info& page, double scale);

// The layer transform for the page's rotation (about the layer's centre, in the layer's plane).
qm::AffineTransform rotation_transform(const pdf_page_info& page);

}  // namespace pdf
