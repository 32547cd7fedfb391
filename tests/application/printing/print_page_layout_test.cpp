/*
 * Checks the arithmetic that lays a page out for printing: whether it gets an extra quarter turn,
 * how far it is scaled down to fit, when it prints white, where it lands on the paper, how large
 * its image is and which pages a range covers. The functions under test take plain values and
 * return plain values, so no document, window or printer is involved. Most tests walk a table of
 * cases and name the current row through SCOPED_TRACE. The tests share nothing but the constants
 * at the top and can run in any order.
 */
#include "application/printing/print_page_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace qm {
namespace {

// Whole points keep the expected ratios exact: a 1190 by 1684 page is twice A4 on both sides and
// so gives a scale of 0.5. Landscape cases pass paper whose sides are already swapped.
constexpr SizeD kA4{595.0, 842.0};
constexpr SizeD kA4Landscape{842.0, 595.0};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PrintPageLayoutTest, PagesOnPaper) {
    struct Case {
        const char* what;
        // Filled by position: page size, rotation in degrees, auto-rotation on or off, paper
        // orientation, paper size, and the requested scale, which may be absent.
        PrintPageInput input;
        // The page size after drawRotation, so the sides swap at 90 and 270: a 300 by 200 page
        // drawn at 90 is expected as 200 by 300.
        SizeD realPageSize;
        double scale;
        // The turn that auto-rotation adds, 0 or 90 in these cases.
        int printPageRotate;
        // The page's rotation plus printPageRotate, brought into 0 to 359: 270 + 90 gives 0, 450
        // gives 90 and -90 gives 270.
        int drawRotation;
    };
    const auto portrait = PaperOrientation::Portrait;
    const auto landscape = PaperOrientation::Landscape;
    // Auto-rotation compares the page as already turned with the paper. A 200 by 300 page at 90 is
    // landscape, so portrait paper adds another 90 and it is drawn at 180. The scale cap is the
    // smaller of the two side ratios: 595 / 425 and 842 / 601.428571 are both 1.4, so a requested
    // 2.0 becomes 1.4.
    const Case cases[] = {
        {"A4 page on A4 at 1.0", {kA4, 0, true, portrait, kA4, 1.0}, kA4, 1.0, 0, 0},
        {"landscape page, auto-rotation on",
         {{300, 200}, 0, true, portrait, kA4, 1.0},
         {200, 300},
         1.0,
         90,
         90},
        {"landscape page, auto-rotation off",
         {{300, 200}, 0, false, portrait, kA4, 1.0},
         {300, 200},
         1.0,
         0,
         0},
        {"landscape page on landscape paper",
         {{300, 200}, 0, true, landscape, kA4Landscape, 1.0},
         {300, 200},
         1.0,
         0,
         0},
        {"portrait page on landscape paper turns",
         {{200, 300}, 0, true, landscape, kA4Landscape, 1.0},
         {300, 200},
         1.0,
         90,
         90},
        {"user quarter turn makes it landscape, turned back by auto-rotation",
         {{200, 300}, 90, true, portrait, kA4, 1.0},
         {200, 300},
         1.0,
         90,
         180},
        {"user quarter turn, auto-rotation off",
         {{200, 300}, 90, false, portrait, kA4, 1.0},
         {300, 200},
         1.0,
         0,
         90},
        {"turned landscape page ends up portrait: nothing added",
         {{300, 200}, 90, true, portrait, kA4, 1.0},
         {200, 300},
         1.0,
         0,
         90},
        {"own 90 plus user 90 shows at 180",
         {{200, 300}, 180, true, portrait, kA4, 1.0},
         {200, 300},
         1.0,
         0,
         180},
        {"270", {{200, 300}, 270, false, portrait, kA4, 1.0}, {300, 200}, 1.0, 0, 270},
        {"270 with auto-rotation comes round to 0",
         {{200, 300}, 270, true, portrait, kA4, 1.0},
         {200, 300},
         1.0,
         90,
         0},
        {"rotation modulo 360",
         {{200, 300}, 450, false, portrait, kA4, 1.0},
         {300, 200},
         1.0,
         0,
         90},
        {"negative rotation",
         {{200, 300}, -90, false, portrait, kA4, 1.0},
         {300, 200},
         1.0,
         0,
         270},
        {"a square page counts as portrait",
         {{300, 300}, 0, true, landscape, kA4Landscape, 1.0},
         {300, 300},
         1.0,
         90,
         90},
        {"scale that fits stays",
         {{200, 300}, 0, false, portrait, kA4, 2.0},
         {200, 300},
         2.0,
         0,
         0},
        {"scale capped to the paper: 2.0 where 1.4 fits",
         {{425, 601.428571}, 0, false, portrait, kA4, 2.0},
         {425, 601.428571},
         1.4,
         0,
         0},
        {"a page larger than the paper shrinks at 1.0",
         {{1190, 1684}, 0, false, portrait, kA4, 1.0},
         {1190, 1684},
         0.5,
         0,
         0},
        {"a small page is never enlarged",
         {{100, 100}, 0, false, portrait, kA4, 1.0},
         {100, 100},
         1.0,
         0,
         0},
        {"no scale prints at 1.0",
         {{200, 300}, 0, false, portrait, kA4, std::nullopt},
         {200, 300},
         1.0,
         0,
         0},
        {"zero scale prints at 1.0",
         {{200, 300}, 0, false, portrait, kA4, 0.0},
         {200, 300},
         1.0,
         0,
         0},
        {"negative scale prints at 1.0",
         {{200, 300}, 0, false, portrait, kA4, -2.0},
         {200, 300},
         1.0,
         0,
         0},
        {"NaN scale prints at 1.0",
         {{200, 300}, 0, false, portrait, kA4, kNaN},
         {200, 300},
         1.0,
         0,
         0},
        {"infinite scale prints at 1.0",
         {{200, 300}, 0, false, portrait, kA4, kInf},
         {200, 300},
         1.0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrintPageLayout layout = layoutPrintPage(c.input);
        EXPECT_FALSE(layout.blank);
        EXPECT_NEAR(layout.realPageSize.width, c.realPageSize.width, 1e-9);
        EXPECT_NEAR(layout.realPageSize.height, c.realPageSize.height, 1e-9);
        EXPECT_NEAR(layout.scale, c.scale, 1e-6);
        EXPECT_EQ(layout.printPageRotate, c.printPageRotate);
        EXPECT_EQ(layout.drawRotation, c.drawRotation);
        // The layout gives only a size, with its origin at zero; centring on the paper is the job
        // of placeOnPaper, tested below.
        EXPECT_EQ(layout.rect.origin, (PointD{0, 0}));
        EXPECT_NEAR(layout.rect.width(), c.scale * c.realPageSize.width, 1e-6);
        EXPECT_NEAR(layout.rect.height(), c.scale * c.realPageSize.height, 1e-6);
        // Whatever the scale asked for, the printed page fits the paper.
        EXPECT_LE(layout.rect.width(), c.input.paperSize.width + 1e-9);
        EXPECT_LE(layout.rect.height(), c.input.paperSize.height + 1e-9);
    }
}

TEST(PrintPageLayoutTest, PagesWithoutAreaPrintWhite) {
    // One size for each way to have no usable area: a zero width or height, a negative side, NaN
    // and infinity.
    const SizeD sizes[] = {{0, 300}, {200, 0}, {-200, 300}, {kNaN, 300}, {200, kInf}};
    for (const SizeD size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const PrintPageLayout layout =
            layoutPrintPage({size, 0, true, PaperOrientation::Portrait, kA4, 1.0});
        EXPECT_TRUE(layout.blank);
        // NaN compares unequal to 0, so this also proves that a NaN side does not leak into the
        // scale.
        EXPECT_EQ(layout.scale, 0);
        EXPECT_TRUE(layout.rect.isEmpty());
    }
    // Paper without area leaves nothing to print on either.
    EXPECT_TRUE(
        layoutPrintPage({{200, 300}, 0, false, PaperOrientation::Portrait, {0, 0}, 1.0}).blank);
}

TEST(PrintPageLayoutTest, MaxScaleIsTheSmallerRatio) {
    EXPECT_DOUBLE_EQ(maxScaleWithPageSize(kA4, kA4), 1.0);
    // The paper comes first, then the page: 600 / 300 is 2 and 800 / 200 is 4, so the width
    // decides. A page side of zero gives 0 instead of an infinite ratio.
    EXPECT_DOUBLE_EQ(maxScaleWithPageSize({600, 800}, {300, 200}), 2.0);
    EXPECT_DOUBLE_EQ(maxScaleWithPageSize({600, 800}, {200, 800}), 1.0);
    EXPECT_EQ(maxScaleWithPageSize(kA4, {0, 10}), 0);
}

TEST(PrintPageLayoutTest, DisplayedRotationComesFromTheWindowElseThePage) {
    // Maps page numbers to the degrees the window shows. An entry wins over the page's own
    // rotation even when it is 0; without an entry, or without a map, the page's own rotation is
    // used.
    const std::optional<std::map<long long, int>> window =
        std::map<long long, int>{{1, 0}, {2, 90}, {3, 540}};
    EXPECT_EQ(displayedRotationOf(window, 1, 90), 0);  // the window shows it unturned
    EXPECT_EQ(displayedRotationOf(window, 2, 0), 90);
    EXPECT_EQ(displayedRotationOf(window, 3, 0), 180);    // modulo 360
    EXPECT_EQ(displayedRotationOf(window, 4, 270), 270);  // not in the window: its own
    EXPECT_EQ(displayedRotationOf(std::nullopt, 2, 90), 90);
    EXPECT_EQ(displayedRotationOf(std::nullopt, 2, -90), 270);
    // Only whole quarter turns turn; any other angle is none, as on screen.
    struct Turn {
        long long degrees;
        int turned;
    };
    // Other angles are dropped to 0, not rounded to the nearest quarter, hence 359 gives 0.
    // Negative ones wrap upwards: -540 + 720 is 180.
    for (const Turn t : {Turn{45, 0}, Turn{359, 0}, Turn{135, 0}, Turn{-45, 0}, Turn{720, 0},
                         Turn{-90, 270}, Turn{450, 90}, Turn{-540, 180}}) {
        EXPECT_EQ(normalizedQuarterTurn(t.degrees), t.turned) << t.degrees;
    }
}

TEST(PrintPageLayoutTest, PlacementAndImageSize) {
    // The page is centred: (595 - 195) / 2 is 200 and (842 - 242) / 2 is 300.
    EXPECT_EQ(placeOnPaper(kA4, {195, 242}), (RectD{200, 300, 195, 242}));
    EXPECT_EQ(placeOnPaper(kA4, kA4), (RectD{0, 0, 595, 842}));
    // Points become pixels through scale and resolution: 200 * 1.5 * 144 / 72 is 600.
    const SizeD pixels = printImagePixelSize({200, 300}, 1.5, 144);
    EXPECT_DOUBLE_EQ(pixels.width, 600);
    EXPECT_DOUBLE_EQ(pixels.height, 900);
}

TEST(PrintPageLayoutTest, PageRanges) {
    struct Case {
        long long count, from, to;
        bool reverse;
        std::vector<long long> pages;
    };
    // Bounds are 1-based and inclusive, and 0 to 0 means the whole document. An end past the last
    // page is clipped, so 4 to 9 of 5 gives 4 and 5; a start past the end or a reversed range
    // gives no pages.
    const Case cases[] = {
        {3, 0, 0, false, {1, 2, 3}}, {3, 0, 0, true, {3, 2, 1}}, {5, 2, 4, false, {2, 3, 4}},
        {5, 4, 9, false, {4, 5}},    {5, 7, 9, false, {}},       {5, 3, 2, false, {}},
        {0, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.from << "-" << c.to);
        EXPECT_EQ(pagesToPrint(c.count, c.from, c.to, c.reverse), c.pages);
    }
}

}  // namespace
}  // namespace qm
