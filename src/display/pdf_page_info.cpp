/*
 * Derives sizes, frames and transforms from one page record without changing it. displayed_size
 * accounts for the quarter turns and frame_at_scale builds on it, while bounds_at_scale stays
 * unrotated because rotation_transform supplies the turn separately.
 */
#include "display/pdf_page_info.h"

namespace pdf {

int quarter_turns_from_degrees(int degrees) {
    // The remainder drops whole turns first, so 450 becomes 90 and gives 1.
    switch (degrees % 360) {
        case 90:
        case -270:
            return 1;
        case 180:
        case -180:
            return 2;
        case 270:
        case -90:
            return 3;
        default:
            return 0;
    }
}

qm::SizeD displayed_size(const pdf_page_info& page) {
    const double w = page.box.width();
    const double h = page.box.height();
    if (page.rotation == 1 || page.rotation == 3) {
        return {h, w};
    }
    return {w, h};
}

qm::RectD frame_at_scale(const pdf_page_info& page, double scale) {
    const qm::SizeD size = displayed_size(page);
    const double w = size.width * scale;
    const double h = size.height * scale;
    // The centre is scaled along with the size, so gaps and margins between pages grow by the same
    // factor.
    return {page.center.x * scale - w * 0.5, page.center.y * scale - h * 0.5, w, h};
}

qm::RectD bounds_at_scale(const pdf_page_info& page, double scale) {
    return {0, 0, page.box.width() * scale, page.box.height() * scale};
}

qm::AffineTransform rotation_transform(const pdf_page_info& page) {
    // Exact quarter turns (cos and sin of π/2 multiples), x' = a·x + c·y, y' = b·x + d·y.
    switch (page.rotation) {
        case 1:
            // Maps (1, 0) to (0, 1), which is a clockwise turn where y points down.
            return {0, 1, -1, 0, 0, 0};
        case 2:
            return {-1, 0, 0, -1, 0, 0};
        case 3:
            return {0, -1, 1, 0, 0, 0};
        default:
            return qm::AffineTransform::identity();
    }
}

}  // namespace pdf
