/*
 * Checks the layout arithmetic of the side container and the hit test that works on its result.
 * The y axis grows downwards, with a bar 23 high along the bottom and the content above it.
 */
#include "application/sidebar/side_container_geometry.h"

#include <gtest/gtest.h>

namespace {

using qm::PointD;
using qm::RectD;
using namespace qm::sidebar;

TEST(SideContainerGeometryTest, PartsOfA200By500Container) {
    const auto g = sideContainerGeometry(200, 500);
    EXPECT_EQ(g.handle, RectD(1, 477, 16, 23));
    EXPECT_EQ(g.bar, RectD(17, 477, 183, 23));
    EXPECT_EQ(g.indexButton, RectD(142, 477, 33, 23));
    EXPECT_EQ(g.thumbnailButton, RectD(109, 477, 33, 23));
    EXPECT_EQ(g.content, RectD(0, 0, 200, 477));

    // Smaller than the bar: nothing negative.
    const auto tiny = sideContainerGeometry(10, 10);
    EXPECT_EQ(tiny.bar.width(), 0);
    EXPECT_EQ(tiny.content, RectD(0, 0, 10, 0));
}

TEST(SideContainerGeometryTest, HitTestOrder) {
    const auto g = sideContainerGeometry(200, 500);
    struct Case {
        PointD at;
        SideContainerPart part;
    };
    // Left edges belong to a part and right edges do not: the handle covers x from 1 up to but not
    // including 17, and 142 is already the index button while 141.9 is still its neighbour.
    const Case cases[] = {
        {{1, 480}, SideContainerPart::Handle},
        {{16.9, 499}, SideContainerPart::Handle},
        {{0.5, 480}, SideContainerPart::None},
        {{17, 480}, SideContainerPart::None},
        {{142, 480}, SideContainerPart::IndexButton},
        {{174, 490}, SideContainerPart::IndexButton},
        {{141.9, 480}, SideContainerPart::ThumbnailButton},
        {{109, 480}, SideContainerPart::ThumbnailButton},
        {{180, 480}, SideContainerPart::None},
        {{150, 470}, SideContainerPart::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hitTest(g, c.at), c.part) << c.at.x << "," << c.at.y;
    }
    // So narrow that the buttons lie over the handle: the handle wins.
    const auto narrow = sideContainerGeometry(50, 100);
    EXPECT_EQ(hitTest(narrow, {5, 90}), SideContainerPart::Handle);
    EXPECT_EQ(hitTest(narrow, {20, 90}), SideContainerPart::IndexButton);
}

}  // namespace
