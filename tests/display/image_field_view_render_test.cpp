// The page view in its test window with the real rasteriser, offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include <set>

#include "display/page_view_test_window.h"
#include "display/qm_pdf_document_wrapper.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"

namespace {

using qm::PointD;
using qm::RectD;
using qm::test::fillRect;
using qm::test::TestPage;

enum class Colour { White, Red, Green, Blue, Yellow, Other };

// Each channel must be above 200 or below 60 to count; anything between gives Other. So (255, 0,
// 0) is Red, while a blended edge pixel such as (255, 128, 0) is Other and cannot pass for a
// page's colour.
Colour classify(QColor c) {
    const int r = c.red(), g = c.green(), b = c.blue();
    auto high = [](int v) { return v > 200; };
    auto low = [](int v) { return v < 60; };
    if (high(r) && high(g) && high(b)) {
        return Colour::White;
    }
    if (high(r) && low(g) && low(b)) {
        return Colour::Red;
    }
    if (low(r) && high(g) && low(b)) {
        return Colour::Green;
    }
    if (low(r) && low(g) && high(b)) {
        return Colour::Blue;
    }
    if (high(r) && high(g) && low(b)) {
        return Colour::Yellow;
    }
    return Colour::Other;
}

TestPage filledPage(double red, double green, double blue) {
    TestPage page;
    page.mediaBox = {0, 0, 200, 100};
    page.content = fillRect({0, 0, 200, 100}, red, green, blue);
    return page;
}

// Runs the window, the drawing and the completions together, with the executor pumped by hand.
// Tests change settings, call reflect, then settle, and only then read colours.
class RenderedViewTest : public ::testing::Test {
  protected:
    void SetUp() override { qm::test::ensureApplication(); }

    void open(const std::vector<TestPage>& pages) {
        wrapper_ = std::make_shared<QMPDFDocumentWrapper>(
            qm::test::memoryProvider(qm::test::buildPdf(pages)));
        window_ = std::make_unique<PageViewTestWindow>(wrapper_, executor_, &center_);
        window_->resize(800, 600);
        // Has to be set before show, so that the window gets its layout without appearing on a
        // screen.
        window_->setAttribute(Qt::WA_DontShowOnScreen);
        window_->show();
        // Lets the pending show and resize events reach the widgets, so later measurements use the
        // 800 by 600 window.
        QApplication::processEvents();
    }

    ImageFieldView& view() { return window_->pageView(); }

    // Requests what is missing and runs completions until nothing is pending.
    void settle() {
        // This makes the first requests; the loop then runs completions as they arrive. It gives
        // up after 100 turns, so a request that never ends fails the assertion instead of hanging.
        // That assertion leaves only this helper, and the calling test goes on.
        view().updateLayer();
        for (int i = 0; i < 100 && !view().renderingRequests().empty(); ++i) {
            executor_->waitForPending(1, 10000);
            executor_->runPending();
        }
        ASSERT_TRUE(view().renderingRequests().empty());
    }

    // The colour on screen at a point of the page view's field.
    Colour colourAt(PointD field) {
        // The point goes from field to widget coordinates through the scroll view's transform,
        // then to image pixels through the pixel ratio. With a ratio of 2, widget point (100, 66)
        // is read at pixel (200, 132).
        const QImage shot = view().grab().toImage();
        const QPointF p = window_->scrollView().documentTransform().map(QPointF(field.x, field.y));
        const QPoint pixel(static_cast<int>(p.x() * shot.devicePixelRatio()),
                           static_cast<int>(p.y() * shot.devicePixelRatio()));
        EXPECT_TRUE(shot.rect().contains(pixel)) << field.x << "," << field.y;
        return classify(shot.pixelColor(pixel));
    }

    std::shared_ptr<qm::ManualExecutor> executor_ = std::make_shared<qm::ManualExecutor>();
    qm::NotificationCenter center_;
    std::shared_ptr<QMPDFDocumentWrapper> wrapper_;
    // Declared last and so destroyed first, while the executor, the notification centre and the
    // wrapper it was given still exist.
    std::unique_ptr<PageViewTestWindow> window_;
};

TEST_F(RenderedViewTest, ContinuousColumnShowsEachPageInItsPlace) {
    open({filledPage(1, 0, 0), filledPage(0, 1, 0), filledPage(0, 0, 1)});
    view().setLayoutMode(ImageFieldLayoutModeContinuous);
    view().reflect();
    settle();
    ASSERT_EQ(view().showingPages().size(), 3u);
    const Colour expected[] = {Colour::Red, Colour::Green, Colour::Blue};
    for (int i = 0; i < 3; ++i) {
        // Column: 16-point margins, pages 100 high, centred on x = 100.
        const double top = 16 + 116.0 * i;
        // Page tops are 16, 132 and 248. Besides the centre, two opposite corners are probed 5
        // points inside the page, so a page that is shifted or drawn too small is caught as well.
        EXPECT_EQ(colourAt({100, top + 50}), expected[i]) << i;
        EXPECT_EQ(colourAt({5, top + 5}), expected[i]) << i;
        EXPECT_EQ(colourAt({195, top + 95}), expected[i]) << i;
    }
    // The margin between two pages shows no page.
    const Colour margin = colourAt({100, 16 + 100 + 8});
    // The probe is at y = 124, between the end of page 0 at 116 and the start of page 1 at 132.
    // Only the neighbours' colours are ruled out; the margin's own colour is left open.
    EXPECT_NE(margin, Colour::Red);
    EXPECT_NE(margin, Colour::Green);
}

TEST_F(RenderedViewTest, PagedSpreadInBothReadingDirections) {
    open({filledPage(1, 0, 0), filledPage(0, 1, 0), filledPage(0, 0, 1), filledPage(1, 1, 0)});
    // Without a cover the spreads are pages 0-1 and 2-3, so moving to page 2 shows blue and
    // yellow. Each page is 200 wide, which puts x = 100 in the left half and x = 300 in the right.
    view().setTwoPage(true);
    view().reflect();
    view().moveToPage(2);
    settle();
    EXPECT_EQ(view().currentPage(), 2);
    EXPECT_EQ(colourAt({100, 50}), Colour::Blue);
    EXPECT_EQ(colourAt({300, 50}), Colour::Yellow);

    // Right to left swaps the halves of the same spread. The second settle makes sure the colours
    // are read from finished images.
    view().setPageDirection(ImageFieldPageDirectionRightToLeft);
    view().reflect();
    settle();
    EXPECT_EQ(colourAt({100, 50}), Colour::Yellow);
    EXPECT_EQ(colourAt({300, 50}), Colour::Blue);
}

TEST_F(RenderedViewTest, QuarterTurnedPageShowsItsTopLeftAtTheTopRight) {
    TestPage page;
    page.mediaBox = {0, 0, 200, 100};
    page.rotate = 90;
    // A red square at the page's top-left corner.
    page.content = fillRect({0, 80, 20, 20}, 1, 0, 0);
    open({page});
    settle();
    // The quarter turn swaps the sides of the 200 by 100 page. The square covers x 0 to 20 and y
    // 80 to 100 with y pointing up, and a clockwise turn takes it to x 80 to 100, y 0 to 20 from
    // the top. The white corners rule out a missing turn, which would leave red at (10, 10), and a
    // turn the other way, which would put it at (10, 190).
    ASSERT_EQ(view().frameSize(), (qm::SizeD{100, 200}));
    EXPECT_EQ(colourAt({90, 10}), Colour::Red);
    EXPECT_EQ(colourAt({10, 10}), Colour::White);
    EXPECT_EQ(colourAt({10, 190}), Colour::White);
    EXPECT_EQ(colourAt({90, 190}), Colour::White);
}

TEST_F(RenderedViewTest, OnlyVisiblePagesOfALongDocumentAreRequested) {
    std::vector<TestPage> pages(200, filledPage(0, 0, 1));
    open(pages);
    view().setLayoutMode(ImageFieldLayoutModeContinuous);
    view().reflect();
    auto shownPages = [&] {
        std::set<long long> shown;
        for (const auto& [index, handle] : view().showingPages()) {
            shown.insert(index);
        }
        return shown;
    };
    auto rangePages = [&] {
        std::set<long long> pages;
        const PageRange range = view().visibleRange();
        for (std::size_t i = range.location; i < range.location + range.length; ++i) {
            pages.insert(static_cast<long long>(i));
        }
        return pages;
    };
    view().updateLayer();
    // 600 pixels of 116-point rows at magnification 1.
    EXPECT_LE(view().renderingRequests().size(), 7u);
    // Page 5 starts at 16 + 5 * 116 = 596, so 600 pixels reach six pages; the bounds allow one
    // fewer or one more.
    EXPECT_GE(view().renderingRequests().size(), 5u);
    // Whatever is still queued and not cancelled draws a visible page.
    for (const auto& operation : wrapper_->operations()) {
        const auto drawing = std::dynamic_pointer_cast<PDFDrawingOperation>(operation);
        ASSERT_NE(drawing, nullptr);
        // A cancelled operation may still be listed, so only the live ones have to lie in the
        // visible range.
        if (!drawing->isCancelled()) {
            EXPECT_TRUE(rangePages().contains(drawing->pageIndex())) << drawing->pageIndex();
        }
    }
    settle();
    // Comparing whole sets checks both ways: each visible page has its image, and no page outside
    // the range keeps one.
    EXPECT_EQ(shownPages(), rangePages());
    EXPECT_EQ(view().visibleRange().location, 0u);

    // Scrolling drops what left the view and brings in what entered it.
    window_->scrollView().scrollToPoint({0, 16 + 116.0 * 100 + 10});
    QApplication::processEvents();
    // Page 100 starts at 16 + 11600 = 11616 and the scroll stops 10 points into it. Page 99 ends
    // at 11600, so it is out of view.
    EXPECT_EQ(view().visibleRange().location, 100u);
    // Checked before settle: page 0 loses its image through the scroll itself, not through new
    // images arriving.
    EXPECT_TRUE(view().continuousLayers()[0]->contents.isNull());
    settle();
    EXPECT_EQ(shownPages(), rangePages());
    EXPECT_FALSE(view().continuousLayers()[100]->contents.isNull());

    // A new magnification asks again at the new pixel size.
    window_->scrollView().setMagnification(2, {0, 16 + 116.0 * 100});
    QApplication::processEvents();
    settle();
    const auto& layer = *view().continuousLayers()[view().visibleRange().location];
    // A 200-point page at magnification 2 needs 400 pixels times the layer's scale, for example
    // 800 at a scale of 2. An image left from magnification 1 would be half as wide.
    EXPECT_EQ(layer.contents.width(), static_cast<int>(200 * 2 * layer.contentsScale));
}

}  // namespace
