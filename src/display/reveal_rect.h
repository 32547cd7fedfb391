// Bringing a part of a page on screen: where a rectangle of the page lies in the view, and
// where the visible rectangle must move to show it.
#pragma once

#include <optional>

#include "display/pdf_page_info.h"
#include "platform/geometry.h"

namespace qm {

// A rectangle in the page's box space (points from the box's lower-left corner, y up) in view
// space, through the page's place and quarter turns.
RectD boxRectInView(const RectD& rectInBox, const pdf::pdf_page_info& page);

// The origin of a visible rectangle that shows `target`: along an axis on which `target` lies
// inside `visible` the origin stays; along any other `target` is centred. None when `target`
// lies inside `visible` already or is empty.
std::optional<PointD> originRevealing(const RectD& target, const RectD& visible);

}  // namespace qm
