/*
 * Checks how a link rectangle, given in page space with y upwards, is carried into the layer and
 * on into the view, and how a point in the view finds its link. Layers are made directly from page
 * boxes and turns, without a window. The tests go from the flip inside a layer, through quarter
 * turns, to the choice among overlapping links and several pages.
 */
#include "display/link_hit_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/pdf_page_info.h"

namespace {

using qm::PointD;
using qm::RectD;

// The layer of a page placed with its frame's top-left corner at `origin`.
qm::LayerGeometry layerOf(const RectD& box, int rotation, PointD origin) {
    pdf::pdf_page_info page;
    page.box = box;
    page.rotation = rotation;
    // An odd number of quarter turns swaps the shown width and height, while the bounds stay
    // unturned and the transform does the turning. A 612 × 792 page with rotation 1 at the origin
    // is centred at (396, 306).
    const qm::SizeD shown = pdf::displayed_size(page);
    return {pdf::bounds_at_scale(page, 1.0),
            {origin.x + shown.width / 2, origin.y + shown.height / 2},
            pdf::rotation_transform(page)};
}

std::shared_ptr<const std::vector<LinkAnnotation>> links(std::vector<LinkAnnotation> list) {
    return std::make_shared<const std::vector<LinkAnnotation>>(std::move(list));
}

LinkAnnotation pageLink(RectD rect, long long page) {
    return {rect, std::nullopt, page};
}

// The box's left edge is taken off x, and y is measured down from the box's top. In the second row
// that is 60 - 50 = 10 and (100 + 600) - (650 + 20) = 30.
TEST(LinkHitTest, RectanglesInLayerSpace) {
    const struct {
        RectD link;
        RectD box;
        RectD layer;
    } cases[] = {
        {{100, 700, 200, 20}, {0, 0, 612, 792}, {100, 72, 200, 20}},
        {{60, 650, 100, 20}, {50, 100, 500, 600}, {10, 30, 100, 20}},
        // A negative height keeps its sign and covers the same area.
        {{100, 720, 200, -20}, {0, 0, 612, 792}, {100, 92, 200, -20}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::linkRectInLayer(c.link, c.box), c.layer);
    }
    EXPECT_EQ(qm::linkRectInLayer({100, 720, 200, -20}, {0, 0, 612, 792}).standardized(),
              (RectD{100, 72, 200, 20}));
}

TEST(LinkHitTest, QuarterTurnsMapAndHitTheSameArea) {
    const RectD box{0, 0, 612, 792};
    const RectD link{100, 700, 200, 20};
    const struct {
        int rotation;
        RectD inView;
    } cases[] = {
        {0, {100, 72, 200, 20}},
        {1, {700, 100, 20, 200}},
        {2, {312, 700, 200, 20}},
        {3, {72, 312, 20, 200}},
    };
    // The unturned area (100, 72, 200, 20) turns clockwise: with rotation 1 its left edge becomes
    // 792 - 92 = 700 and its top the old left, 100.
    for (const auto& c : cases) {
        const qm::LayerGeometry layer = layerOf(box, c.rotation, {0, 0});
        const RectD got = qm::linkRectInView(link, box, layer);
        EXPECT_NEAR(got.minX(), c.inView.minX(), 1e-9) << c.rotation;
        EXPECT_NEAR(got.minY(), c.inView.minY(), 1e-9) << c.rotation;
        EXPECT_NEAR(got.width(), c.inView.width(), 1e-9) << c.rotation;
        EXPECT_NEAR(got.height(), c.inView.height(), 1e-9) << c.rotation;

        const std::vector<qm::PageLinks> pages = {{layer, box, links({pageLink(link, 3)})}};
        const auto hit = qm::linkAt({c.inView.midX(), c.inView.midY()}, pages);
        ASSERT_TRUE(hit.has_value()) << c.rotation;
        EXPECT_EQ(hit->page, 3) << c.rotation;
        // Just outside the mapped area along its long side.
        const PointD beyond = c.inView.width() > c.inView.height()
                                  ? PointD{c.inView.maxX() + 2, c.inView.midY()}
                                  : PointD{c.inView.midX(), c.inView.maxY() + 2};
        EXPECT_FALSE(qm::linkAt(beyond, pages).has_value()) << c.rotation;
    }
}

TEST(LinkHitTest, OneLinkTheTopmost) {
    const RectD box{0, 0, 200, 200};
    // Two pages side by side with a 20-point gap; page 1 has two overlapping links.
    const std::vector<qm::PageLinks> pages = {
        {layerOf(box, 0, {0, 0}), box,
         links({pageLink({10, 150, 100, 40}, 5), pageLink({50, 150, 100, 40}, 6)})},
        {layerOf(box, 0, {220, 0}), box, links({pageLink({10, 150, 100, 40}, 7)})},
        {layerOf(box, 0, {440, 0}), box, nullptr},
    };
    // Links at box y 150 to 190 lie at 10 to 50 in the view. The first spans x 10 to 110, the
    // second 50 to 150, so x 80 is in both and the one listed later wins.
    const struct {
        const char* name;
        PointD point;
        long long page;
    } cases[] = {
        {"first link alone", {20, 30}, 5},   {"overlap: the later link", {80, 30}, 6},
        {"second link alone", {130, 30}, 6}, {"other page", {240, 30}, 7},
        {"gap between pages", {210, 30}, 0}, {"page without links", {460, 30}, 0},
        {"page, no link", {20, 100}, 0},
    };
    for (const auto& c : cases) {
        const auto hit = qm::linkAt(c.point, pages);
        // 0 can stand for no hit because no link above leads to page 0.
        EXPECT_EQ(hit ? hit->page : 0, c.page) << c.name;
    }
}

}  // namespace
