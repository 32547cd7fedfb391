/*
 * Page moves are worked out by reducing a page to the start of its spread and stepping from there.
 * In two-page layouts spreads start on even indices without a cover and, after page 0, on odd ones
 * with a cover. The moves hold no state: callers pass the current page and the shape each time.
 * turnCurrentPage is the exception that writes, changing the layout it is given.
 */
#include "display/page_navigation.h"

#include <algorithm>

namespace qm {

long long spreadStartOf(long long page, const SpreadShape& shape) {
    if (!shape.twoPage || page <= 0) {
        return page;
    }
    const bool even = page % 2 == 0;
    // With a cover page 4 belongs to the spread starting at 3; without one page 5 belongs to the
    // spread starting at 4.
    if (shape.hasCover ? even : !even) {
        return page - 1;
    }
    return page;
}

bool startsLastSpread(long long page, const SpreadShape& shape) {
    const long long n = shape.count;
    if (n <= 0) {
        return true;
    }
    if (!shape.twoPage) {
        return page >= n - 1;
    }
    // The cover and page 1 are two spreads here, so the general test below, page >= 0, would
    // already take the cover for the last one.
    if (shape.hasCover && n == 2) {
        return page >= 1;
    }
    // Holds for spread starts, whether the last spread has one page or two: with 5 pages and no
    // cover, start 2 is below 3 and start 4 is not.
    return page >= n - 2;
}

long long previousPageOf(long long current, const SpreadShape& shape) {
    const long long p = spreadStartOf(current, shape);
    if (p <= 0) {
        return 0;
    }
    // With a cover the step back from page 1 gives -1, which is raised to the cover at 0.
    return shape.twoPage ? std::max(0LL, p - 2) : p - 1;
}

long long nextPageOf(long long current, const SpreadShape& shape) {
    const long long p = spreadStartOf(current, shape);
    const long long n = shape.count;
    if (n <= 0) {
        return p;
    }
    if (!shape.twoPage) {
        return std::min(p + 1, n - 1);
    }
    if (startsLastSpread(p, shape)) {
        return p;
    }
    // The cover is a spread of one page, so leaving it takes a single step.
    return p == 0 && shape.hasCover ? 1 : p + 2;
}

bool canMoveToPreviousPage(long long current, const SpreadShape& shape) {
    return shape.count > 0 && spreadStartOf(current, shape) > 0;
}

bool canMoveToNextPage(long long current, const SpreadShape& shape) {
    return shape.count > 0 && !startsLastSpread(current, shape);
}

std::optional<long long> pageToShow(long long requested, long long current,
                                    const SpreadShape& shape) {
    if (requested < 0 || requested >= shape.count) {
        return std::nullopt;
    }
    const long long page = spreadStartOf(requested, shape);
    // Asking for the second page of the spread already shown changes nothing: without a cover,
    // request 5 while 4 is current gives none.
    if (page == current) {
        return std::nullopt;
    }
    return page;
}

std::optional<long long> pageNearestToCenter(PointD center,
                                             const std::vector<pdf::pdf_page_info>& pages,
                                             PageRange range, const SpreadShape& shape) {
    if (pages.empty()) {
        return std::nullopt;
    }
    const std::size_t last = std::min(pages.size(), range.location + range.length);
    // An empty range skips the loop, so the fallback index is held inside the document.
    std::size_t best = std::min(range.location, pages.size() - 1);
    double bestDistance = -1;
    for (std::size_t i = range.location; i < last; ++i) {
        const RectD frame = pdf::frame_at_scale(pages[i], 1.0);
        const double dx = center.x - frame.midX();
        const double dy = center.y - frame.midY();
        // The squared distance orders the pages just as the distance would, without a root.
        const double distance = dx * dx + dy * dy;
        // Strictly smaller: on a tie the lower index stays.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return spreadStartOf(static_cast<long long>(best), shape);
}

std::optional<int> quarterTurned(int rotation, bool left, const SpreadShape& shape) {
    if (shape.twoPage) {
        return std::nullopt;
    }
    // C++ keeps the sign in a remainder, so -1 is first brought to 3. A left turn adds three
    // quarters, which keeps the sum from going negative.
    const int r = ((rotation % 4) + 4) % 4;
    return left ? (r + 3) % 4 : (r + 1) % 4;
}

bool turnCurrentPage(pdf::pdf_field_layout& layout, long long current, bool left, bool paged) {
    if (current < 0 || static_cast<std::size_t>(current) >= layout.pages.size()) {
        return false;
    }
    pdf::pdf_page_info& page = layout.pages[static_cast<std::size_t>(current)];
    const SpreadShape shape{static_cast<long long>(layout.pages.size()), layout.two_page,
                            layout.has_cover};
    const std::optional<int> turned = quarterTurned(page.rotation, left, shape);
    if (!turned) {
        return false;
    }
    page.rotation = *turned;
    if (paged) {
        layout.first.rotation = *turned;
    }
    return true;
}

}  // namespace qm
