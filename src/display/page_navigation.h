// Page-to-page moves of the page view as pure functions of the document's shape: spread starts,
// the previous and next page or spread, the page a request lands on, the current page of a
// continuous layout and quarter turns. Pages are 0-based indices.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "display/pdf_field_layout.h"
#include "display/pdf_page_info.h"
#include "display/visible_page_range.h"
#include "platform/geometry.h"

namespace qm {

struct SpreadShape {
    long long count = 0;
    bool twoPage = false;
    bool hasCover = false;
};

// The first page of the spread holding `page`: single pages stand alone; without a cover the
// spreads are 0–1, 2–3, …; with a cover page 0 stands alone, then 1–2, 3–4, ….
long long spreadStartOf(long long page, const SpreadShape& shape);

// No spread follows the one starting at `page` (always so without pages).
bool startsLastSpread(long long page, const SpreadShape& shape);

// The page before the current page or spread; 0 stays 0.
long long previousPageOf(long long current, const SpreadShape& shape);
// The page after the current page or spread; the last page or spread stays where it is.
long long nextPageOf(long long current, const SpreadShape& shape);

// Whether a move back or forward has somewhere to go.
bool canMoveToPreviousPage(long long current, const SpreadShape& shape);
bool canMoveToNextPage(long long current, const SpreadShape& shape);

// The page that showing `requested` makes current; none when the index lies outside the
// document or the request changes nothing.
std::optional<long long> pageToShow(long long requested, long long current,
                                    const SpreadShape& shape);

// Continuous layouts: the page of `range` whose frame centre lies nearest to `center` (the
// lower index on a tie), taken to its spread start; the range's location when it is empty.
// None without pages.
std::optional<long long> pageNearestToCenter(PointD center,
                                             const std::vector<pdf::pdf_page_info>& pages,
                                             PageRange range, const SpreadShape& shape);

// The rotation after one quarter turn to the left or right; none in two-page layouts, where
// pages are not turned.
std::optional<int> quarterTurned(int rotation, bool left, const SpreadShape& shape);

// Turns the current page's record by a quarter turn, and in page-by-page mode the shown slot's
// copy as well. False (nothing changed) in two-page layouts and for a page outside the layout.
bool turnCurrentPage(pdf::pdf_field_layout& layout, long long current, bool left, bool paged);

}  // namespace qm
