/*
 * Checks the chain of coordinate conversions from PDF points to device pixels. A point goes from
 * PDF space to the crop box, then to a layer whose y axis runs down, then through the layer's
 * rotation into the view. Scrolling and zoom take it on to the viewport, and the device ratio to
 * pixels.
 */
#include "display/page_space.h"

#include <gtest/gtest.h>

#include "display/pdf_page_info.h"

namespace {

using qm::LayerGeometry;
using qm::PointD;
using qm::RectD;

// For the last case, (150, 640) less the box origin is (100, 600), and flipping y in a height of
// 800 gives (100, 200). That is (-200, -200) from the layer's centre; a quarter turn makes it
// (200, -200), and adding the position (400, 300) gives (600, 100).
TEST(PageSpaceTest, PdfPointReachesTheViewThroughBoxAndTurnedLayer) {
    // A 600 × 800 crop box at (50, 40) in PDF space; the layer keeps the unrotated size and is
    // centred on (400, 300) for rotation 1 (displayed 800 × 600).
    const RectD crop{50, 40, 600, 800};
    const struct {
        int rotation;
        PointD position;
        PointD pdf;
        PointD view;
    } cases[] = {
        // The page's top-left corner: top-left, top-right, bottom-right, bottom-left on screen.
        {0, {300, 400}, {50, 840}, {0, 0}},
        {1, {400, 300}, {50, 840}, {800, 0}},
        {2, {300, 400}, {50, 840}, {600, 800}},
        {3, {400, 300}, {50, 840}, {0, 600}},
        // The crop box's lower-left corner.
        {0, {300, 400}, {50, 40}, {0, 800}},
        {1, {400, 300}, {50, 40}, {0, 0}},
        // A point inside: 100 right and 200 down from the top-left.
        {1, {400, 300}, {150, 640}, {600, 100}},
    };
    for (const auto& c : cases) {
        pdf::pdf_page_info page;
        page.box = crop;
        page.rotation = c.rotation;
        const LayerGeometry layer{pdf::bounds_at_scale(page, 1.0), c.position,
                                  pdf::rotation_transform(page)};
        const PointD box = qm::pdfToBox(c.pdf, crop);
        const PointD inLayer = qm::boxToLayer(box, layer.bounds.height());
        const PointD view = qm::layerToView(inLayer, layer);
        EXPECT_NEAR(view.x, c.view.x, 1e-9) << c.rotation << " " << c.pdf.x << "," << c.pdf.y;
        EXPECT_NEAR(view.y, c.view.y, 1e-9) << c.rotation << " " << c.pdf.x << "," << c.pdf.y;
        // The way back starts from the layer point, before rotation, so it can be compared
        // exactly.
        EXPECT_EQ(qm::boxToPdf(qm::layerToBox(inLayer, layer.bounds.height()), crop), c.pdf);
        const RectD frame = qm::layerFrameInView(layer);
        EXPECT_EQ(frame,
                  pdf::frame_at_scale(pdf::pdf_page_info{crop, 0, c.position, c.rotation}, 1.0));
    }
}

// The origin is subtracted before zooming: (150 - 100) * 2 = 100 and (70 - 50) * 2 = 40. The
// device ratio 1.5 then gives (150, 60).
TEST(PageSpaceTest, ViewportAndDevicePixels) {
    const PointD origin{100, 50};
    const PointD viewport = qm::viewToViewport({150, 70}, origin, 2);
    EXPECT_EQ(viewport, (PointD{100, 40}));
    EXPECT_EQ(qm::viewportToView(viewport, origin, 2), (PointD{150, 70}));
    EXPECT_EQ(qm::viewToViewportTransform(origin, 2).apply(PointD{150, 70}), viewport);
    EXPECT_EQ(qm::viewportToDevice(viewport, 1.5), (PointD{150, 60}));
    EXPECT_EQ(qm::layerPixelSize({600, 800}, 2, 1.5), (qm::SizeD{1800, 2400}));
    // A device ratio of zero yields an empty size.
    EXPECT_EQ(qm::layerPixelSize({600, 800}, 2, 0), (qm::SizeD{0, 0}));
}

}  // namespace
