/*
 * Checks that a search hit is shifted by the origin of its page's crop box while its size stays
 * the same, and that it comes back unchanged when there is no page or box to shift it by.
 */
#include "application/search/search_highlight.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchHighlightTest, TheHitMovesByItsPagesCropBoxOrNotAtAll) {
    qm::PageGeometry cropped;
    cropped.mediaBox = {0, 0, 612, 792};
    cropped.cropBox = {50, 100, 350, 500};
    qm::PageGeometry uncropped;
    uncropped.mediaBox = {-20, -30, 612, 792};
    // A negative origin adds to the hit: 150 - (-20) = 170 and 300 - (-30) = 330.
    uncropped.cropBox = uncropped.mediaBox;
    qm::PageGeometry unreadable;
    unreadable.cropBox = qm::RectD::null();
    const qm::PageTable pages({cropped, uncropped, unreadable});
    const qm::RectD hit{150, 300, 25, 10};
    struct Case {
        const char* what;
        const qm::PageTable* pages;
        long long number;
        qm::RectD expected;
    };
    const Case cases[] = {
        {"cropped page", &pages, 1, {100, 200, 25, 10}},
        {"media box away from the origin", &pages, 2, {170, 330, 25, 10}},
        // A page without geometry keeps the hit where it is.
        {"page without a crop box", &pages, 3, hit},
        {"page beyond the table", &pages, 4, hit},
        {"page 0", &pages, 0, hit},
        {"negative page", &pages, -1, hit},
        {"no table", nullptr, 1, hit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qm::highlightRectInBox(hit, c.pages, c.number), c.expected);
    }
    // A null hit is not shifted, even on the cropped page: the result equals a default RectD.
    EXPECT_EQ(qm::highlightRectInBox(qm::RectD::null(), &pages, 1), qm::RectD());
}

}  // namespace
