#include "display/reveal_rect.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using qm::PointD;
using qm::RectD;

TEST(RevealRectTest, ABoxRectangleLandsWhereItsPageShowsIt) {
    // A 600 × 800 page centred at (400, 500); the rectangle lies 100 points from the box's left
    // edge and 50 from its foot. Turns are clockwise on screen.
    const RectD inBox{100, 50, 40, 10};
    const struct {
        int rotation;
        RectD inView;
    } cases[] = {
        {0, {200, 840, 40, 10}},
        // The foot turns to the left edge, the left edge to the top.
        {1, {50, 300, 10, 40}},
        {2, {560, 150, 40, 10}},
        {3, {740, 660, 10, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        const pdf::pdf_page_info page{{0, 0, 600, 800}, 0, {400, 500}, c.rotation};
        const RectD r = qm::boxRectInView(inBox, page);
        EXPECT_NEAR(r.minX(), c.inView.minX(), 1e-9);
        EXPECT_NEAR(r.minY(), c.inView.minY(), 1e-9);
        EXPECT_NEAR(r.width(), c.inView.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.inView.height(), 1e-9);
    }
    // A box away from the origin: box space starts at its lower-left corner all the same.
    const pdf::pdf_page_info shifted{{50, 100, 600, 800}, 0, {400, 500}, 0};
    EXPECT_EQ(qm::boxRectInView(inBox, shifted), (RectD{200, 840, 40, 10}));
}

TEST(RevealRectTest, TheVisibleRectangleMovesOnlyAlongAxesWhereTheTargetIsOutOfView) {
    const RectD visible{0, 0, 400, 300};
    const struct {
        const char* name;
        RectD target;
        std::optional<PointD> origin;
    } cases[] = {
        {"inside", {10, 10, 50, 20}, std::nullopt},
        {"touching the edges", {0, 280, 400, 20}, std::nullopt},
        {"below: centred down only", {10, 500, 50, 20}, PointD{0, 360}},
        {"cut by the lower edge", {10, 290, 50, 20}, PointD{0, 150}},
        {"right and below", {600, 500, 40, 20}, PointD{420, 360}},
        {"wider than the view", {0, 10, 500, 20}, PointD{50, 0}},
        {"empty", {10, 500, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qm::originRevealing(c.target, visible), c.origin);
    }
    // Above and to the left of a scrolled view.
    EXPECT_EQ(qm::originRevealing({110, 20, 40, 10}, {100, 100, 400, 300}), (PointD{100, -125}));
}

}  // namespace
