/*
 * Checks the search that narrows a long list of page layers to those near a horizontal band. Pages
 * go from a page table through the layout into layers, and half the tallest page's height, the
 * reach, is gathered on the way. The first test compares the range found with a plain scan over
 * the layers and also requires it to stay short. The second covers bands that must find nothing.
 */
#include "display/layer_band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/pdf_field_layout.h"

namespace {

using qm::RectD;

// Pages of mixed sizes and turns, so that rows of two hold pages of different heights.
qm::PageTable mixedPages(std::size_t count) {
    const RectD boxes[] = {
        {0, 0, 600, 800}, {0, 0, 300, 200}, {0, 0, 1200, 400}, {0, 0, 500, 1700}};
    const int turns[] = {0, 90, 0, 270, 180};
    std::vector<qm::PageGeometry> pages;
    for (std::size_t i = 0; i < count; ++i) {
        // Four boxes run against five turns, so a box recurs with different turns. Page 2 is 1200
        // × 400 unturned; page 3 is the same box at 270 degrees, shown as 400 × 1200.
        const RectD box = boxes[(i * 7 + i / 3) % 4];
        pages.push_back({box, box, turns[i % 5], box});
    }
    return qm::PageTable(std::move(pages));
}

// Layers placed as the page view places them.
std::vector<std::shared_ptr<PageLayer>> layersOf(const pdf::pdf_field_layout& layout,
                                                 double* reach) {
    std::vector<std::shared_ptr<PageLayer>> layers;
    *reach = 0;
    // Position is a layer's centre, so no frame extends further than the reach above or below it.
    // Page 7, 500 × 1700 and unturned, makes the reach 850.
    for (const pdf::pdf_page_info& page : layout.pages) {
        auto layer = std::make_shared<PageLayer>();
        layer->bounds = pdf::bounds_at_scale(page, 1.0);
        layer->position = page.center;
        layer->transform = pdf::rotation_transform(page);
        *reach = std::max(*reach, pdf::displayed_size(page).height / 2);
        layers.push_back(std::move(layer));
    }
    return layers;
}

TEST(LayerBandTest, EveryLayerMeetingABandIsAmongTheFewFound) {
    struct Case {
        std::string label;
        bool twoPage;
        bool cover;
        int direction;
    };
    const Case cases[] = {
        {"column", false, false, 0},
        {"rows of two", true, false, 0},
        {"rows with cover, right to left", true, true, 1},
    };
    for (const Case& c : cases) {
        pdf::pdf_field_layout layout(mixedPages(801), pdf::page_box::crop);
        // These settings must be in place before layout_continuous(), which works out the centres
        // and the field size read below.
        layout.two_page = c.twoPage;
        layout.has_cover = c.cover;
        layout.direction = c.direction;
        layout.gap = 5;
        layout.layout_continuous();
        double reach = 0;
        const auto layers = layersOf(layout, &reach);
        const double field = layout.field_size.height;
        for (double top = -50; top < field + 100; top += field / 41) {
            for (const double height : {0.0, 1.0, 700.0, 5000.0}) {
                const RectD band{0, top, layout.field_size.width, height};
                const PageRange found = qm::layersNearBand(layers, reach, top, top + height);
                std::size_t meeting = 0;
                for (std::size_t i = 0; i < layers.size(); ++i) {
                    const RectD frame = qm::layerFrameInView(layers[i]->geometry());
                    // Both comparisons include equality, so a frame that just touches the band
                    // counts, and a band of height 0 still meets the page it crosses.
                    if (frame.minY() <= band.maxY() && frame.maxY() >= band.minY()) {
                        ++meeting;
                        EXPECT_TRUE(found.contains(i)) << c.label << " top " << top << " height "
                                                       << height << " misses layer " << i;
                    }
                }
                // Only the neighbourhood of the band is looked at: the pages whose centres lie
                // within the tallest page's reach of it.
                for (std::size_t i = found.location; i < found.location + found.length; ++i) {
                    const double y = layers[i]->position.y;
                    EXPECT_TRUE(y >= top - reach && y <= top + height + reach)
                        << c.label << " top " << top << " takes far layer " << i;
                }
                // The slack of 40 allows for layers within reach that do not meet the band, yet a
                // range over the whole 801 would fail.
                EXPECT_LT(found.length, meeting + 40) << c.label << " top " << top;
            }
        }
    }
}

TEST(LayerBandTest, BandsOutsideTheLayersOrUpsideDownFindNothing) {
    pdf::pdf_field_layout layout(mixedPages(50), pdf::page_box::crop);
    layout.layout_continuous();
    double reach = 0;
    const auto layers = layersOf(layout, &reach);
    const double field = layout.field_size.height;
    EXPECT_EQ(qm::layersNearBand(layers, reach, -5000, -4000).length, 0u);
    EXPECT_EQ(qm::layersNearBand(layers, reach, field + 4000, field + 5000).length, 0u);
    // Here the bottom lies above the top. Widened by the reach of 850, the band would run from
    // -350 to 950 and take in the centre of the 800-point first page, so widening alone would not
    // give an empty range.
    EXPECT_EQ(qm::layersNearBand(layers, reach, 500, 100).length, 0u);
    EXPECT_EQ(qm::layersNearBand({}, reach, 0, field).length, 0u);
    // The whole field: every layer.
    EXPECT_EQ(qm::layersNearBand(layers, reach, 0, field), (PageRange{0, 50}));
}

}  // namespace
