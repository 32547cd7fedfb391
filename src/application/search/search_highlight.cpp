/*
 * Shifts a hit by the crop box's origin and leaves its size alone: with a crop box starting at
 * (10, 20), a hit at (110, 220) moves to (100, 200).
 */
#include "application/search/search_highlight.h"

namespace qm {

RectD highlightRectInBox(const RectD& rectInPDF, const PageTable* pages, long long number) {
    if (rectInPDF.isNull()) {
        return {};
    }
    PointD cropOrigin;
    if (pages && number >= 1) {
        if (const PageGeometry* const page = pages->at(static_cast<std::size_t>(number - 1))) {
            if (!page->cropBox.isNull()) {
                cropOrigin = {page->cropBox.minX(), page->cropBox.minY()};
            }
        }
    }
    RectD moved = rectInPDF;
    moved.origin.x -= cropOrigin.x;
    moved.origin.y -= cropOrigin.y;
    return moved;
}

}  // namespace qm
