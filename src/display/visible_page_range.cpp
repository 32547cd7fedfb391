/*
 * Finds the visible pages from the centres that layout_continuous set, so that layout must have
 * run first.
 */
#include "display/visible_page_range.h"

PageRange visiblePageRange(const pdf::pdf_field_layout& layout, const qm::RectD& visible) {
    const double top = visible.minY();
    const double bottom = visible.maxY();
    const std::size_t end = layout.page_index_at(bottom, 1.0);
    std::size_t start = 0;
    // `end` is exclusive. With tops at 16, 132 and 248 and a rectangle from 140 to 260, end is 3
    // and the scan stops at page 1, giving location 1 and length 2.
    for (std::size_t i = end; i > 0; --i) {
        if (pdf::frame_at_scale(layout.pages[i - 1], 1.0).minY() < top) {
            start = i - 1;
            break;
        }
    }
    if (layout.two_page) {
        if (!layout.has_cover && start % 2 == 1) {
            --start;
        } else if (layout.has_cover && start % 2 == 0 && start != 0) {
            --start;
        }
    }
    return {start, end - start};
}
