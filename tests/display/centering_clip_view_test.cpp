/*
 * Pins down where a clip view places a document that is smaller than the visible area, and how it
 * limits scrolling when the document is larger. The first two tests cover the pure functions,
 * whose rounding differs: bounds round down, scroll points round to the nearest. The third shows
 * how the document mode, read through a callback, switches each constraint between centring and
 * the base rule. The last runs the same constraint inside a real scroll view, where magnification
 * changes the visible size in document units.
 */
#include "display/centering_clip_view.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "platform/magnifying_scroll_view.h"
#include "support/qt_application.h"

namespace {

using qm::CenteringClipView;
using qm::CenteringDocumentMode;
using qm::PointD;
using qm::RectD;
using qm::SizeD;

TEST(CenteringClipViewTest, BoundsRectCentresRoundingDownOrClamps) {
    // An axis shorter than the clip ignores the proposed origin and takes half the difference,
    // rounded down: (503.2 - 800) / 2 = -148.4 gives -149. A longer axis is clamped between 0 and
    // document minus clip, such as 1000 - 400 = 600.
    const struct {
        const char* name;
        RectD proposed;
        SizeD document;
        RectD expected;
    } cases[] = {
        {"narrower document centred", {40, 0, 800, 600}, {500, 2000}, {-150, 0, 800, 600}},
        {"501 wide: -149.5 rounds down", {0, 0, 800, 600}, {501, 2000}, {-150, 0, 800, 600}},
        {"503.2 wide: -148.4 rounds down", {0, 0, 800, 600}, {503.2, 2000}, {-149, 0, 800, 600}},
        {"shorter document centred", {0, 90, 800, 600}, {2000, 301}, {0, -150, 800, 600}},
        {"before the start clamps to 0", {-20, -20, 400, 300}, {1000, 1000}, {0, 0, 400, 300}},
        {"past the end clamps to the end",
         {700, 900, 400, 300},
         {1000, 1000},
         {600, 700, 400, 300}},
        {"inside: origin rounded down", {300.7, 12.2, 400, 300}, {1000, 1000}, {300, 12, 400, 300}},
        {"same size: origin 0", {5, 5, 400, 300}, {400, 300}, {0, 0, 400, 300}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::centerBoundsRect(c.proposed, c.document), c.expected) << c.name;
    }
}

TEST(CenteringClipViewTest, ScrollPointCentresToTheNearestAndAddsTheFrameOrigin) {
    // Halves round away from zero here, so -150.5 gives -151, while -148.4 gives -148 where the
    // bounds rule gives -149. The frame origin counts only on a centred axis: x becomes -150 + 10
    // = -140, but y stays 7 because 1000 exceeds 400.
    const struct {
        const char* name;
        PointD constrained;
        RectD frame;
        RectD clip;
        PointD expected;
    } cases[] = {
        {"500 wide", {0, 7}, {0, 0, 500, 1000}, {0, 0, 800, 400}, {-150, 7}},
        {"501 wide: -149.5 rounds to -150", {0, 7}, {0, 0, 501, 1000}, {0, 0, 800, 400}, {-150, 7}},
        {"499 wide: -150.5 rounds away from zero",
         {0, 7},
         {0, 0, 499, 1000},
         {0, 0, 800, 400},
         {-151, 7}},
        {"503.2 wide: -148.4 rounds to the nearest",
         {0, 7},
         {0, 0, 503.2, 1000},
         {0, 0, 800, 400},
         {-148, 7}},
        {"frame origin added", {0, 7}, {10, 20, 501, 1000}, {0, 0, 800, 400}, {-140, 7}},
        {"both axes", {3, 4}, {0, 0, 501, 201}, {0, 0, 800, 400}, {-150, -100}},
        {"larger document untouched",
         {12.5, 7.5},
         {0, 0, 2000, 2000},
         {0, 0, 800, 400},
         {12.5, 7.5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::centerScrollPoint(c.constrained, c.frame, c.clip), c.expected) << c.name;
    }
}

TEST(CenteringClipViewTest, ModesChooseTheBaseConstraint) {
    CenteringDocumentMode mode;
    // The lambda captures mode by reference, so each assignment below takes effect at the next
    // call on this same clip view.
    const CenteringClipView clip([&] { return mode; });
    const RectD frame{0, 0, 501, 2000};
    const RectD proposed{30, -20, 800, 600};

    // Paged, not fitting: both centre.
    EXPECT_EQ(clip.constrainBoundsRect(proposed, frame), (RectD{-150, 0, 800, 600}));
    EXPECT_EQ(clip.constrainScrollPoint({30, -20}, frame, proposed), (PointD{-150, 0}));

    // Fit to window, page by page: the bounds constraint still centres, the scroll point
    // constraint is the base one (a narrow document pinned at its start).
    mode = {true, 0};
    EXPECT_EQ(clip.constrainBoundsRect(proposed, frame), (RectD{-150, 0, 800, 600}));
    EXPECT_EQ(clip.constrainScrollPoint({30, -20}, frame, proposed), (PointD{0, 0}));

    // Fit to window, continuous: both are the base constraint.
    mode = {true, 1};
    EXPECT_EQ(clip.constrainBoundsRect(proposed, frame), (RectD{0, 0, 800, 600}));
    // Clamped to the document's end: 2000 - 600 = 1400.
    EXPECT_EQ(clip.constrainBoundsRect({30, 1500, 800, 600}, frame), (RectD{0, 1400, 800, 600}));
    EXPECT_EQ(clip.constrainScrollPoint({30, -20}, frame, proposed), (PointD{0, 0}));

    // Continuous without fitting: centred again.
    mode = {false, 1};
    EXPECT_EQ(clip.constrainBoundsRect(proposed, frame), (RectD{-150, 0, 800, 600}));

    // With an empty callback the result is the same centring as for a default mode.
    const CenteringClipView noDocumentMode{{}};
    EXPECT_EQ(noDocumentMode.constrainBoundsRect(proposed, frame), (RectD{-150, 0, 800, 600}));
}

TEST(CenteringClipViewTest, ScrollViewKeepsASmallDocumentCentred) {
    qm::test::ensureApplication();
    qm::MagnifyingScrollView view;
    // Without a frame or scrollers the clip fills the whole 800 by 600 widget, which the numbers
    // below rely on.
    view.setFrameShape(QFrame::NoFrame);
    view.setHasHorizontalScroller(false);
    view.setHasVerticalScroller(false);
    view.resize(800, 600);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(view.clipFrameSize(), (SizeD{800, 600}));

    CenteringDocumentMode mode;
    view.setClipConstraint(std::make_unique<CenteringClipView>([&] { return mode; }));
    view.setDocumentSize({501, 301});
    EXPECT_EQ(view.clipBounds(), (RectD{-150, -150, 800, 600}));
    // Both axes are shorter than the clip, so the request is overridden: (501 - 800) / 2 and (301
    // - 600) / 2 both round down to -150.
    view.scrollToPoint({40, 40});
    EXPECT_EQ(view.clipBounds().origin, (PointD{-150, -150}));

    // At magnification 2 the document is 1002 × 602 pixels: it now scrolls on both axes.
    view.setMagnification(2.0, PointD{250, 150});
    EXPECT_EQ(view.clipBounds().size, (SizeD{400, 300}));
    view.scrollToPoint({-30, 500});
    // The clip now covers 300 of the 301 points in height, so the furthest y is 1, while -30 is
    // clamped to 0.
    EXPECT_EQ(view.clipBounds().origin, (PointD{0, 1}));
    view.scrollToPoint({50.6, 0.5});
    EXPECT_EQ(view.clipBounds().origin, (PointD{50, 0}));

    // Fitting a page in a wider area centres it, page by page.
    view.setDocumentSize({600, 800});
    view.magnifyToFitRect(view.documentFrame());
    EXPECT_EQ(view.magnification(), 0.75);
    // The height decides the fit: 600 / 800 = 0.75. The clip is then about 1066.67 points wide,
    // and (600 - 1066.67) / 2 = -233.33 rounds down to -234.
    EXPECT_EQ(view.clipBounds(), (RectD{-234, 0, 800 / 0.75, 800}));
}

}  // namespace
