/*
 * Checks the geometry of a document field, from the size of one rotated page to whole columns,
 * rows and spreads. A layout is built from a page table, then its flags, direction and gap are
 * set, and one of two passes runs. The continuous pass writes a centre into the page records,
 * while the paged pass works on two slots that must first be filled by choosing a current page.
 * Both passes set the field size. Later tests ask about partners, last spreads and the page index
 * at a height, the last of which relies on the centres from the continuous pass.
 */
#include "display/pdf_field_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using pdf::pdf_field_layout;
using pdf::pdf_page_info;
using qm::PointD;
using qm::RectD;
using qm::SizeD;

// The size is that of the unturned page. Degrees hold the raw rotation entry, which the layout
// converts to quarter turns.
struct PageShape {
    double width;
    double height;
    int degrees = 0;
};

// Both boxes of a page are the same and start at the origin, so these tests do not depend on which
// box the layout reads. The construction test builds its own table to tell them apart.
qm::PageTable tableOf(const std::vector<PageShape>& shapes) {
    std::vector<qm::PageGeometry> pages;
    for (const PageShape& s : shapes) {
        pages.push_back(
            {RectD{0, 0, s.width, s.height}, RectD{0, 0, s.width, s.height}, s.degrees});
    }
    return qm::PageTable(std::move(pages));
}

// The result has no positions yet: centres stay at (0, 0) until the caller sets the flags and runs
// a continuous pass.
pdf_field_layout layoutOf(const std::vector<PageShape>& shapes) {
    return pdf_field_layout(tableOf(shapes), pdf::page_box::crop);
}

const PageShape kTall{600, 800};

// Full circles drop out and negative angles wrap into 0 to 3: 450 is five quarters, which leaves
// 1, and -450 is five quarters back, which leaves 3. The angles 45 and 1 are not multiples of 90
// and count as no turn.
TEST(PdfPageInfoTest, QuarterTurnsFromRotationEntry) {
    const struct {
        int degrees;
        int turns;
    } cases[] = {{0, 0},   {90, 1}, {-270, 1}, {180, 2},  {-180, 2}, {270, 3},  {-90, 3},
                 {450, 1}, {45, 0}, {360, 0},  {-450, 3}, {720, 0},  {-360, 0}, {1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(pdf::quarter_turns_from_degrees(c.degrees), c.turns) << c.degrees;
    }
}

// Bounds keep the unturned size, while the displayed size and the frame swap width and height on
// odd turns. Scale applies to the centre as well as to the size: at scale 2 the centre (400, 316)
// becomes (800, 632), and half of 1600 by 1200 taken off gives the origin (0, 32).
TEST(PdfPageInfoTest, RotatedPageSizesFrameAndBounds) {
    pdf_page_info page;
    page.box = {0, 0, 600, 800};
    page.rotation = 1;
    page.center = {400, 316};
    EXPECT_EQ(pdf::displayed_size(page), (SizeD{800, 600}));
    EXPECT_EQ(pdf::bounds_at_scale(page, 1), (RectD{0, 0, 600, 800}));
    EXPECT_EQ(pdf::bounds_at_scale(page, 2), (RectD{0, 0, 1200, 1600}));
    EXPECT_EQ(pdf::frame_at_scale(page, 2), (RectD{0, 32, 1600, 1200}));

    // A half turn leaves width and height in place. The frame's origin may be negative, here 316 -
    // 400 = -84, and is not clamped.
    page.rotation = 2;
    EXPECT_EQ(pdf::displayed_size(page), (SizeD{600, 800}));
    EXPECT_EQ(pdf::frame_at_scale(page, 1), (RectD{100, -84, 600, 800}));

    // A box with a negative size counts by its absolute size.
    page.box = {600, 800, -600, -800};
    page.rotation = 3;
    EXPECT_EQ(pdf::displayed_size(page), (SizeD{800, 600}));
    EXPECT_EQ(pdf::bounds_at_scale(page, 0.5), (RectD{0, 0, 300, 400}));
}

// The loop goes one step past each end of the valid range. Rotations outside 1 to 3 give the
// identity and are not wrapped, so -1 does not act as 3; a caller has to normalize first.
TEST(PdfPageInfoTest, RotationTransformTurnsByQuarters) {
    const double half_pi = std::numbers::pi / 2;
    for (int r = -1; r <= 4; ++r) {
        pdf_page_info page;
        page.rotation = r;
        const qm::AffineTransform t = pdf::rotation_transform(page);
        if (r < 1 || r > 3) {
            EXPECT_TRUE(t.isIdentity()) << r;
            continue;
        }
        // The reference uses sine and cosine of a rounded pi, which is why the comparison needs a
        // tolerance.
        const qm::AffineTransform expected = qm::AffineTransform::rotation(half_pi * r);
        const PointD p = t.apply(PointD{3, 5});
        const PointD q = expected.apply(PointD{3, 5});
        EXPECT_NEAR(p.x, q.x, 1e-12) << r;
        EXPECT_NEAR(p.y, q.y, 1e-12) << r;
    }
    pdf_page_info page;
    page.rotation = 1;
    // Quarter turns are exact, so this one is compared without a tolerance. It also fixes the
    // direction: the x axis turns onto the y axis, which is clockwise where y runs down.
    EXPECT_EQ(pdf::rotation_transform(page).apply(PointD{1, 0}), (PointD{0, 1}));
}

// The first page has different media and crop boxes, so reading the wrong one would show. The
// index comes from the position in the table, and the rotation is stored as quarter turns.
TEST(PdfFieldLayoutTest, ConstructionReadsTheChosenBoxAndRotation) {
    std::vector<qm::PageGeometry> pages = {
        {RectD{0, 0, 612, 792}, RectD{10, 20, 500, 700}, 90},
        {RectD{0, 0, 300, 400}, RectD{0, 0, 300, 400}, 270},
    };
    const qm::PageTable table(std::move(pages));

    const pdf_field_layout crop(table, pdf::page_box::crop);
    ASSERT_EQ(crop.pages.size(), 2u);
    EXPECT_EQ(crop.pages[0].box, (RectD{10, 20, 500, 700}));
    EXPECT_EQ(crop.pages[0].rotation, 1);
    EXPECT_EQ(crop.pages[1].index, 1u);
    EXPECT_EQ(crop.pages[1].rotation, 3);
    // Construction places nothing; the centres wait for a layout pass.
    EXPECT_EQ(crop.pages[1].center, (PointD{0, 0}));

    const pdf_field_layout media(table, pdf::page_box::media);
    EXPECT_EQ(media.pages[0].box, (RectD{0, 0, 612, 792}));

    // The slots stay empty until a current page is set.
    EXPECT_EQ(crop.first.box, RectD{});
    EXPECT_EQ(crop.second.box, RectD{});
    EXPECT_FALSE(crop.has_second);
    // The expected heights in the continuous tests below are built on this margin of 16.
    EXPECT_EQ(crop.margin, 16.0);
    EXPECT_EQ(crop.gap, 0.0);
    EXPECT_EQ(crop.direction, 0);
    EXPECT_FALSE(crop.two_page);
    EXPECT_FALSE(crop.has_cover);
}

// The centres are listed in page order, not in the order seen on screen, so a right-to-left case
// has the larger x first.
struct ContinuousCase {
    std::string name;
    std::vector<PageShape> pages;
    bool two_page;
    bool cover;
    int direction;
    double gap;
    SizeD field;
    std::vector<PointD> centers;
};

// A margin goes above each row and below the last: the first column is 16 + 800 + 16 + 600 + 16 =
// 1448 high. The gap applies across a row and leaves a column unchanged.
TEST(PdfFieldLayoutTest, ContinuousLayouts) {
    const PageShape b{500, 700};
    // In rows, the gap is centred on the field's middle axis. With a cover the widest row is 600 +
    // 5 + 500 = 1105, so the axis is 552.5; page 1 has its centre at 552.5 - 2.5 - 300 = 250 and
    // page 2 at 552.5 + 2.5 + 250 = 805. In the case with a 1000-point page the axis is 600, so
    // that page runs from -400 to 600, past the left edge. An empty document still keeps one
    // margin of height.
    const std::vector<ContinuousCase> cases = {
        {"column", {kTall, {500, 600}}, false, false, 0, 5, {600, 1448}, {{300, 416}, {300, 1132}}},
        {"column ignores two-page with one page",
         {kTall},
         true,
         false,
         0,
         5,
         {600, 832},
         {{300, 416}}},
        {"rotated page in a column",
         {{600, 800, 90}},
         false,
         false,
         0,
         0,
         {800, 632},
         {{400, 316}}},
        {"rows without cover",
         {kTall, kTall, kTall},
         true,
         false,
         0,
         5,
         {1205, 1648},
         {{300, 416}, {905, 416}, {602.5, 1232}}},
        {"rows without cover, right to left",
         {kTall, kTall, kTall},
         true,
         false,
         1,
         5,
         {1205, 1648},
         {{905, 416}, {300, 416}, {602.5, 1232}}},
        {"rows with cover",
         {kTall, kTall, b, kTall},
         true,
         true,
         0,
         5,
         {1105, 2464},
         {{552.5, 416}, {250, 1232}, {805, 1232}, {552.5, 2048}}},
        {"rows with cover, right to left",
         {kTall, kTall, b, kTall},
         true,
         true,
         1,
         5,
         {1105, 2464},
         {{552.5, 416}, {855, 1232}, {300, 1232}, {552.5, 2048}}},
        {"cover with two pages is a column",
         {kTall, b},
         true,
         true,
         0,
         5,
         {600, 1548},
         {{300, 416}, {300, 1182}}},
        {"cover with one page is a column", {b}, true, true, 0, 5, {500, 732}, {{250, 366}}},
        {"shorter page centred against the taller",
         {kTall, {500, 600}},
         true,
         false,
         0,
         0,
         {1100, 832},
         {{250, 416}, {800, 416}}},
        {"gap on the axis: a wide page reaches past the edge",
         {{100, 100}, {1000, 100}, {200, 100}},
         true,
         true,
         0,
         0,
         {1200, 248},
         {{600, 66}, {100, 182}, {700, 182}}},
        {"mixed sizes and a rotated page in rows",
         {{400, 300, 270}, kTall, {500, 600}},
         true,
         false,
         0,
         10,
         {910, 1448},
         {{300, 416}, {760, 416}, {455, 1132}}},
        {"no pages, column", {}, false, false, 0, 5, {0, 16}, {}},
        {"no pages, rows", {}, true, false, 0, 5, {0, 16}, {}},
        {"no pages, rows with cover", {}, true, true, 1, 5, {0, 16}, {}},
    };
    for (const ContinuousCase& c : cases) {
        SCOPED_TRACE(c.name);
        pdf_field_layout layout = layoutOf(c.pages);
        // The flags, direction and gap are inputs of the pass, so they are set before it runs.
        layout.two_page = c.two_page;
        layout.has_cover = c.cover;
        layout.direction = c.direction;
        layout.gap = c.gap;
        layout.layout_continuous();
        EXPECT_EQ(layout.field_size, c.field);
        ASSERT_EQ(layout.pages.size(), c.centers.size());
        for (std::size_t i = 0; i < c.centers.size(); ++i) {
            EXPECT_EQ(layout.pages[i].center, c.centers[i]) << "page " << i;
        }
        // The continuous pass leaves the two slots of the paged view alone.
        EXPECT_FALSE(layout.has_second);
        EXPECT_EQ(layout.first.center, (PointD{0, 0}));
    }
}

// The first slot holds the page with the lower index in either direction, so first_center may lie
// to the right of second_center.
struct PagedCase {
    std::string name;
    std::vector<PageShape> pages;
    bool two_page;
    bool cover;
    int direction;
    double gap;
    std::size_t current;
    SizeD field;
    PointD first_center;
    bool has_second;
    PointD second_center;
    std::size_t first_index;
};

// A paged field has no margins. The spread of 600 and 500 points with a gap of 5 is 1105 wide and
// as high as the taller page. Left to right, the second centre is 600 + 5 + 250 = 855; right to
// left, the first page moves to 500 + 5 + 300 = 805. The shorter page is centred in the height, at
// 400.
TEST(PdfFieldLayoutTest, PagedLayouts) {
    const PageShape b{500, 700};
    const std::vector<PagedCase> cases = {
        {"single page", {kTall, b}, false, false, 0, 5, 1, {500, 700}, {250, 350}, false, {}, 1},
        {"spread left to right",
         {kTall, b},
         true,
         false,
         0,
         5,
         0,
         {1105, 800},
         {300, 400},
         true,
         {855, 400},
         0},
        {"spread right to left",
         {kTall, b},
         true,
         false,
         1,
         5,
         0,
         {1105, 800},
         {805, 400},
         true,
         {250, 400},
         0},
        {"cover stands alone",
         {b, kTall, kTall},
         true,
         true,
         0,
         5,
         0,
         {500, 700},
         {250, 350},
         false,
         {},
         0},
        {"spread after the cover",
         {b, kTall, b},
         true,
         true,
         0,
         0,
         1,
         {1100, 800},
         {300, 400},
         true,
         {850, 400},
         1},
        {"lone last page",
         {kTall, kTall, b},
         true,
         false,
         0,
         5,
         2,
         {500, 700},
         {250, 350},
         false,
         {},
         2},
        {"rotated page in a spread",
         {{600, 800, 90}, kTall},
         true,
         false,
         0,
         0,
         0,
         {1400, 800},
         {400, 400},
         true,
         {1100, 400},
         0},
    };
    for (const PagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        pdf_field_layout layout = layoutOf(c.pages);
        layout.two_page = c.two_page;
        layout.has_cover = c.cover;
        layout.direction = c.direction;
        layout.gap = c.gap;
        // This call fills the slots and decides whether there is a second page, so it comes after
        // the two-page and cover flags and before the pass that places the slots.
        layout.set_current_page(c.current);
        layout.layout_spread();
        EXPECT_EQ(layout.field_size, c.field);
        EXPECT_EQ(layout.first.index, c.first_index);
        EXPECT_EQ(layout.first.center, c.first_center);
        ASSERT_EQ(layout.has_second, c.has_second);
        if (c.has_second) {
            // Direction swaps the places on screen but not the slots: the second slot holds the
            // next page in both directions.
            EXPECT_EQ(layout.second.index, c.first_index + 1);
            EXPECT_EQ(layout.second.center, c.second_center);
        }
        // The paged pass places the slots only; the records keep their centres.
        for (const pdf_page_info& page : layout.pages) {
            EXPECT_EQ(page.center, (PointD{0, 0}));
        }
    }
}

// Index 0 is already out of range here, yet none of these calls may read a page record. The paged
// field shrinks to zero, unlike the continuous one, which keeps a margin.
TEST(PdfFieldLayoutTest, NoPagesGiveAnEmptyFieldAndNoNavigation) {
    pdf_field_layout layout = layoutOf({});
    for (bool two_page : {false, true}) {
        for (bool cover : {false, true}) {
            layout.two_page = two_page;
            layout.has_cover = cover;
            layout.set_current_page(0);
            layout.layout_spread();
            EXPECT_EQ(layout.field_size, (SizeD{0, 0}));
            EXPECT_FALSE(layout.has_second);
            EXPECT_FALSE(layout.has_partner(0));
            EXPECT_TRUE(layout.is_last_page(0));
            // The result equals the page count, which is zero, so it must not be used as an index
            // without a check.
            EXPECT_EQ(layout.page_index_at(0, 1), 0u);
            EXPECT_EQ(layout.page_index_at(-100, 1), 0u);
        }
    }
}

// The slots are filled with a real spread first, so that a leftover second page would show. Page 7
// must then clear them, and the pass gives an empty field.
TEST(PdfFieldLayoutTest, PageOutsideTheDocumentEmptiesTheSlots) {
    pdf_field_layout layout = layoutOf({kTall, kTall});
    layout.two_page = true;
    layout.set_current_page(0);
    ASSERT_TRUE(layout.has_second);
    layout.set_current_page(7);
    layout.layout_spread();
    EXPECT_FALSE(layout.has_second);
    EXPECT_EQ(layout.field_size, (SizeD{0, 0}));
}

// A page has a partner when it begins a pair and the next page exists, so the second page of a
// pair has none. The last column fits a step of one page from a single page or a cover and of two
// otherwise: with five pages and no cover, 0 + 2 and 2 + 2 still land on a page. A cover followed
// by one page is not last, since 0 + 1 is still within two pages.
TEST(PdfFieldLayoutTest, PartnersAndLastSpreads) {
    struct Case {
        bool two_page;
        bool cover;
        std::size_t n;
        std::size_t index;
        bool partner;
        bool last;
    };
    const Case cases[] = {
        // Two-page without cover.
        {true, false, 0, 0, false, true},
        {true, false, 1, 0, false, true},
        {true, false, 2, 0, true, true},
        {true, false, 2, 1, false, true},
        {true, false, 5, 0, true, false},
        {true, false, 5, 2, true, false},
        {true, false, 5, 3, false, true},
        {true, false, 5, 4, false, true},
        // Two-page with cover.
        {true, true, 0, 0, false, true},
        {true, true, 1, 0, false, true},
        {true, true, 2, 0, false, false},
        {true, true, 2, 1, false, true},
        {true, true, 5, 0, false, false},
        {true, true, 5, 1, true, false},
        {true, true, 5, 3, true, true},
        {true, true, 5, 4, false, true},
        // Single pages: no partners, only the last page is last.
        {false, false, 0, 0, false, true},
        {false, true, 1, 0, false, true},
        {false, false, 2, 0, false, false},
        {false, false, 2, 1, false, true},
        {false, true, 5, 3, false, false},
        {false, false, 5, 4, false, true},
    };
    for (const Case& c : cases) {
        pdf_field_layout layout = layoutOf(std::vector<PageShape>(c.n, kTall));
        layout.two_page = c.two_page;
        layout.has_cover = c.cover;
        EXPECT_EQ(layout.has_partner(c.index), c.partner)
            << "two_page " << c.two_page << " cover " << c.cover << " n " << c.n << " index "
            << c.index;
        EXPECT_EQ(layout.is_last_page(c.index), c.last)
            << "two_page " << c.two_page << " cover " << c.cover << " n " << c.n << " index "
            << c.index;
    }

    pdf_field_layout layout = layoutOf({kTall, kTall, kTall});
    layout.two_page = true;
    // Adding one to the largest index wraps to 0, which must not pass for an existing partner.
    EXPECT_FALSE(layout.has_partner(std::numeric_limits<std::size_t>::max()));
}

// No layout pass runs here: the answer follows from the flags at the time of the call. Page 4
// starts its own pair without a cover, but belongs to 3-4 once the cover shifts the pairs.
TEST(PdfFieldLayoutTest, SpreadStart) {
    pdf_field_layout layout = layoutOf(std::vector<PageShape>(6, kTall));
    EXPECT_EQ(layout.spread_start(3), 3u);
    layout.two_page = true;
    EXPECT_EQ(layout.spread_start(3), 2u);
    EXPECT_EQ(layout.spread_start(4), 4u);
    layout.has_cover = true;
    EXPECT_EQ(layout.spread_start(0), 0u);
    EXPECT_EQ(layout.spread_start(1), 1u);
    EXPECT_EQ(layout.spread_start(4), 3u);
}

// The result is the index of the first page whose top lies below y, or the page count if there is
// none. A top exactly at y counts as passed, so 15.9 gives 0 and 16 gives 1. Past the last top the
// answer is 2, which is not a valid page index.
TEST(PdfFieldLayoutTest, PageIndexAtInAColumn) {
    pdf_field_layout layout = layoutOf({kTall, {500, 600}});
    layout.layout_continuous();
    // Tops at 16 and 832 (scale 1), 32 and 1664 (scale 2).
    const struct {
        double y;
        double scale;
        std::size_t index;
    } cases[] = {{-5, 1, 0},  {0, 1, 0},    {15.9, 1, 0}, {16, 1, 1},  {831.9, 1, 1},
                 {832, 1, 2}, {5000, 1, 2}, {31.9, 2, 0}, {100, 2, 1}, {1664, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(layout.page_index_at(c.y, c.scale), c.index) << c.y << " at " << c.scale;
    }
}

// A height of 50 has passed the top of row 0 at 16 but not the top of page 0 at 116. Searching by
// page tops would see an unsorted sequence; by row tops, the answer is page 2, the start of the
// next row. Direction must not matter, as it moves pages only sideways.
TEST(PdfFieldLayoutTest, PageIndexAtSearchesOnTheRowTop) {
    // Row 0 holds a short page beside a tall one, so the page tops are 116 and 16: the page
    // tops fall within the row, the row tops do not.
    for (int direction : {0, 1}) {
        pdf_field_layout layout = layoutOf({{500, 600}, kTall, kTall, kTall});
        layout.two_page = true;
        layout.direction = direction;
        layout.layout_continuous();
        // These two make sure that the layout really has the uneven tops this test depends on.
        ASSERT_EQ(pdf::frame_at_scale(layout.pages[0], 1).minY(), 116);
        ASSERT_EQ(pdf::frame_at_scale(layout.pages[1], 1).minY(), 16);
        EXPECT_EQ(layout.page_index_at(10, 1), 0u);
        EXPECT_EQ(layout.page_index_at(50, 1), 2u);
        EXPECT_EQ(layout.page_index_at(120, 1), 2u);
        EXPECT_EQ(layout.page_index_at(832, 1), 4u);
    }

    pdf_field_layout cover = layoutOf({kTall, kTall, {500, 600}, kTall});
    cover.two_page = true;
    cover.has_cover = true;
    cover.layout_continuous();
    // Rows start at 16 (page 0), 832 (pages 1 and 2) and 1648 (page 3).
    EXPECT_EQ(cover.page_index_at(500, 1), 1u);
    // Page 2 is 600 high in a row of 800, so its own top is at 932. The height 900 lies above
    // that, yet the row top at 832 has been passed and the answer is the next row's page 3.
    EXPECT_EQ(cover.page_index_at(900, 1), 3u);
    EXPECT_EQ(cover.page_index_at(1000, 1), 3u);
    EXPECT_EQ(cover.page_index_at(1700, 1), 4u);
}

// The flag picks the slot: true means the first and false the second, so calling with false and
// then true records page 1 before page 0.
TEST(PdfFieldLayoutTest, ApplyToSlot) {
    pdf_field_layout layout = layoutOf({kTall, {500, 700}});
    layout.two_page = true;
    layout.set_current_page(0);
    std::vector<std::size_t> seen;
    const pdf::page_action record = [&](const pdf_page_info& page) { seen.push_back(page.index); };
    layout.apply_to_slot(false, record);
    layout.apply_to_slot(true, record);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 0}));
    // An empty std::function throws when called, and apply_to_slot lets that exception through
    // instead of skipping the call.
    EXPECT_THROW(layout.apply_to_slot(true, pdf::page_action{}), std::bad_function_call);
}

}  // namespace
