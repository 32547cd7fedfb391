// Where a search hit is highlighted: its rectangle moved from PDF page space into the page
// view's box space, whose origin is the crop box's lower-left corner.
#pragma once

#include "platform/geometry.h"
#include "platform/page_table.h"

namespace qm {

// `number` is 1-based. A page the table does not hold (or no table) counts as having its crop
// box at the origin; a null rectangle comes back as the zero rectangle.
RectD highlightRectInBox(const RectD& rectInPDF, const PageTable* pages, long long number);

}  // namespace qm
