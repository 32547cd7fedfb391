// The strip on the real rendering queue with a generated document of 3,000 small pages.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "application/thumbnails/thumbnails_view_controller.h"
#include "display/qm_pdf_document_wrapper.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"
#include "thumbnails_test_support.h"

namespace {

// Built on first use and then shared, so the 3,000 pages are generated once per process.
const std::string& bigDocument() {
    static const std::string bytes = qm::test::buildBlankPdf(3000);
    return bytes;
}

// Joins a real document wrapper to a thumbnails controller in a 200 by 600 view. Images arrive
// asynchronously, so tests wait with a running event loop instead of checking right after a
// request.
class ThumbnailsRealWrapperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qm::test::ensureApplication();
        wrapper = std::make_shared<QMPDFDocumentWrapper>(qm::test::memoryProvider(bigDocument()));
        ASSERT_EQ(wrapper->pages(), 3000);
        // Two pixels per point, set before the controller gets the wrapper so that thumbnails are
        // requested at this scale from the start.
        wrapper->setBackingScaleFactor(2);
        controller = std::make_unique<ThumbnailsViewController>();
        controller->view()->resize(200, 600);
        controller->view()->show();
        controller->setDocumentWrapper(wrapper);
    }

    void TearDown() override {
        // As a window closes: the queue stops before the strip goes.
        wrapper->stopAllOperations();
        controller.reset();
    }

    ThumbnailsView& strip() { return *controller->thumbnailView(); }

    // The scroll bar clamps the value to its range. Processing events afterwards lets the strip
    // react to the new position before the caller goes on.
    void scrollTo(int y) {
        controller->view()->verticalScrollBar()->setValue(y);
        QApplication::processEvents();
    }

    // Polls until every cell in view has an image, or gives up after 20 seconds. The waiting
    // itself processes events, which lets results from the queue be delivered. The cells are
    // looked up afresh on each poll.
    bool visibleCellsArrive() {
        return QTest::qWaitFor(
            [this] {
                for (const auto& cell : strip().itemsInRect(strip().visibleRect())) {
                    if (!cell->hasImage()) {
                        return false;
                    }
                }
                return true;
            },
            20000);
    }

    std::shared_ptr<QMPDFDocumentWrapper> wrapper;
    std::unique_ptr<ThumbnailsViewController> controller;
};

TEST_F(ThumbnailsRealWrapperTest, VisibleThumbnailsArriveAtDevicePixels) {
    controller->reload();
    ASSERT_EQ(strip().itemViews().size(), 3000U);
    ASSERT_TRUE(visibleCellsArrive());
    const auto visible = strip().itemsInRect(strip().visibleRect());
    // Rows start at 2, 149, 296, 443 and 590, so the fifth just reaches into the 600-point view.
    ASSERT_EQ(visible.size(), 5U);
    for (const auto& cell : visible) {
        // A 200 × 100 page fitted into 100 points, two pixels per point.
        EXPECT_EQ(cell->image().size(), QSize(200, 100)) << cell->index();
        EXPECT_TRUE(cell->drawShadow());
    }
    EXPECT_FALSE(strip().itemAt(10)->touch());
}

TEST_F(ThumbnailsRealWrapperTest, ScrollingThroughKeepsHeldImagesWithinTheBudget) {
    // One thumbnail of 200 by 100 pixels at 4 bytes each takes 80,000 bytes, so the budget of 16
    // is 1,280,000.
    const std::size_t image = std::size_t{200} * 100 * 4;
    strip().setImageBudget(16 * image);
    controller->reload();
    ASSERT_TRUE(visibleCellsArrive());
    const int bottom = controller->view()->verticalScrollBar()->maximum();
    ASSERT_GT(bottom, 400000);
    std::size_t most = 0;
    // An ASSERT inside the lambda leaves only the lambda; the loops below would carry on to the
    // next stop.
    const auto visit = [&](int top) {
        scrollTo(top);
        ASSERT_TRUE(visibleCellsArrive()) << top;
        most = std::max(most, strip().heldImageBytes());
    };
    // A step of 7350 is 50 rows of 147, so each stop brings cells not in view at the previous one
    // and older images have to give way.
    for (int top = 0; top < bottom; top += 7350) {
        visit(top);
    }
    visit(bottom);
    for (int top = bottom; top > 0; top -= 7350) {
        visit(top);
    }
    visit(0);
    EXPECT_LE(most, 16 * image);
    // The lower bound keeps the test honest: a strip that dropped images far too early would meet
    // the upper limit as well.
    EXPECT_GE(most, 10 * image) << "the budget was never approached";
    // The thumbnails left waiting at low priority also land within the budget.
    ASSERT_TRUE(QTest::qWaitFor([this] { return wrapper->operations().empty(); }, 60000));
    QApplication::processEvents();
    EXPECT_LE(strip().heldImageBytes(), 16 * image);
    // Late arrivals must not push out the images of the cells in view.
    for (const auto& cell : strip().itemsInRect(strip().visibleRect())) {
        EXPECT_TRUE(cell->hasImage()) << cell->index();
    }
}

// Holds the queue shut while thumbnails pile up, adds one page request last, then opens the gate.
// The page image must be drawn while all the thumbnails are still waiting.
TEST_F(ThumbnailsRealWrapperTest, PageImageRequestedAfterManyThumbnailsIsServedFirst) {
    controller->reload();
    const auto gate = qm::test::closeQueue(*wrapper);
    // Scroll through until 300 thumbnails wait behind the gate.
    int top = 0;
    const int bottom = controller->view()->verticalScrollBar()->maximum();
    // The count includes the operation holding the gate, hence 301 for 300 thumbnails. The second
    // condition ends the loop at the bottom if too few ever gather.
    while (wrapper->operations().size() < 301 && top < bottom) {
        top += 1470;
        scrollTo(top);
    }
    const std::size_t thumbnails = wrapper->operations().size() - 1;

    // Starts at -1 because 0 would be a possible count.
    std::atomic<long long> waitingWhenDrawn{-1};
    std::atomic<bool> drawn{false};
    const auto handle = wrapper->requestImageAtPage(
        1500, {0, 0, 200, 100}, {400, 200}, {}, nullptr, 8, [&](const QImage& image) {
            // The page request itself is still listed while its callback runs, so it is
            // subtracted. The count is stored before the flag, so whoever sees the flag set also
            // sees the count.
            waitingWhenDrawn = static_cast<long long>(wrapper->operations().size()) - 1;
            EXPECT_EQ(image.size(), QSize(400, 200));
            drawn = true;
        });
    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.load(); }, 20000));
    EXPECT_GE(thumbnails, 300U);
    EXPECT_EQ(waitingWhenDrawn.load(), static_cast<long long>(thumbnails));
}

}  // namespace
