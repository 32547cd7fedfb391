/*
 * Drives the thumbnail strip through its controller with real widgets and generated PDFs. The
 * fixture builds the controller, then open() attaches a recording wrapper and reloads, upon which
 * the strip makes a cell per page and asks for images of the cells in view. Drawing is held back,
 * so a test supplies an image by calling a recorded completion and then running the manual
 * executor, which delivers it as the main thread would. Scrolling, keys and clicks act on the same
 * strip, and selection changes come back through the notification center into a list that the
 * tests compare.
 */
#include "application/thumbnails/thumbnails_view_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "application/thumbnails/thumbnail_grid.h"
#include "platform/main_thread.h"
#include "support/qt_application.h"
#include "thumbnails_test_support.h"

namespace {

using qm::test::RecordingWrapper;
using qm::test::TestPage;

// Hands each value to the page builder unreduced, so that -270 and 360 are not turned into 90 and
// 0 here.
std::string pagesWithRotations(const std::vector<int>& rotations) {
    std::vector<TestPage> pages;
    for (const int rotate : rotations) {
        TestPage page;
        page.rotate = rotate;
        pages.push_back(page);
    }
    return qm::test::buildPdf(pages);
}

// A data source of any number of cells that records the cells asked for.
class CountedCells final : public ThumbnailsViewDataSource {
  public:
    // The count needs no document behind it, so a test can have 200,000 cells without building a
    // PDF of that size.
    explicit CountedCells(long long count) : count_(count) {}

    long long numberOfItemsWithThumbnailView(ThumbnailsView& /*view*/) override { return count_; }
    void beginEditingOfThumbnailView(ThumbnailsView& /*view*/) override {}
    // Notes the index and drops the completion, so cells fed by this source stay without an image.
    void requestImageOfItemsAtIndex(long long index, ThumbnailsView& /*view*/,
                                    std::weak_ptr<const void> /*owner*/,
                                    PDFDrawingCompletionHandler /*completion*/) override {
        requested.push_back(index);
    }
    qm::AffineTransform transformForItemAtIndex(long long /*index*/) override {
        return qm::AffineTransform::identity();
    }
    void gainPriorityOfItems(const std::vector<std::shared_ptr<ThumbnailItemView>>& /*items*/,
                             ThumbnailsView& /*view*/) override {}
    void endEditingOfThumbnailView(ThumbnailsView& /*view*/) override {}

    std::vector<long long> requested;

  private:
    long long count_;
};

// Premultiplied ARGB32 takes 4 bytes a pixel, so a 200 × 100 image weighs 80,000 bytes. The fill
// is needed because a new QImage has uninitialised pixels.
QImage pageImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// A strip 200 points wide (one column) and 600 high: cells 0 to 4 are in view at the top.
class ThumbnailsViewControllerTest : public ::testing::Test {
  protected:
    // The handler looks at controller when a notification arrives, so the sender is compared with
    // the controller of that moment. The index has to be stored as long long, since any_cast
    // throws for another type. The size is set before open(), because it decides which cells the
    // first layout puts in view.
    void SetUp() override {
        qm::test::ensureApplication();
        token = center.addObserver(
            "ThumbnailsViewSelectionDidChange", nullptr, [this](const qm::Notification& n) {
                EXPECT_EQ(n.object, controller.get());
                selections.push_back(std::any_cast<long long>(n.userInfo.at("index")));
            });
        controller->view()->resize(200, 600);
    }

    // The scale factor is set before the reload because the size of the requested images depends
    // on it. Showing also comes before the reload, as a hidden strip asks for no images.
    void open(const std::string& pdf, bool shown = true) {
        wrapper = std::make_shared<RecordingWrapper>(pdf);
        wrapper->setBackingScaleFactor(2);
        controller->setDocumentWrapper(wrapper);
        if (shown) {
            controller->view()->show();
        }
        controller->reload();
    }

    // Goes through the controller, so it must not be called once a test has reset that.
    ThumbnailsView& strip() { return *controller->thumbnailView(); }

    // The bar clamps the value to its range, so a position past the end stops at the last cells.
    // Events are processed so that work posted by the scroll is done before the test looks.
    void scrollTo(int y) {
        controller->view()->verticalScrollBar()->setValue(y);
        QApplication::processEvents();
    }

    int scrollPosition() const { return controller->view()->verticalScrollBar()->value(); }

    // sendEvent goes straight to the strip and comes back after delivery, so the strip needs no
    // keyboard focus and the result can be checked at once.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&strip(), &press);
    }

    // Clicks the middle of cell `index`, which must be in view.
    void click(long long index) {
        // Frames are in content coordinates and mouse positions in the widget's, so the scroll
        // position is taken off: with the view at 1470, a cell centred at 1540 is pressed at 70.
        // No release follows, as the selection changes on the press.
        const QPointF at(strip().itemAt(index)->frame().midX(),
                         strip().itemAt(index)->frame().midY() - scrollPosition());
        QMouseEvent press(QEvent::MouseButtonPress, at, strip().mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip(), &press);
    }

    // The application exists before any widget.
    QApplication& app = qm::test::ensureApplication();
    // Members are destroyed in reverse order, so the center and the executor given to the
    // controller are still there while it is torn down.
    qm::NotificationCenter center;
    // Holds posted work until runPending, which lets a test reload or destroy the strip between
    // the arrival of an image and its delivery.
    std::shared_ptr<qm::ManualExecutor> executor = std::make_shared<qm::ManualExecutor>();
    std::unique_ptr<ThumbnailsViewController> controller =
        std::make_unique<ThumbnailsViewController>(center, executor);
    std::shared_ptr<RecordingWrapper> wrapper;
    qm::ObserverToken token;
    std::vector<long long> selections;
};

// Row n starts at 2 + 147 × n. Row 4 starts at 590 and shows 10 points in the 600-point view,
// while row 5 starts at 737, hence five requests.
TEST_F(ThumbnailsViewControllerTest, FirstShowRequestsOnlyTheCellsInViewAtPriorityFour) {
    open(qm::test::buildBlankPdf(20));
    ASSERT_EQ(strip().itemViews().size(), 20U);
    // currentRows counts the cells side by side: 1 at this width, 2 once the strip is 320 wide.
    EXPECT_EQ(strip().currentRows(), 1);
    // 20 × 147 - 8 is 2932; the scroll range is that less the 600 points in view, 2332.
    EXPECT_EQ(strip().contentHeight(), 20 * 147 - 8);
    EXPECT_EQ(controller->view()->verticalScrollBar()->maximum(), 20 * 147 - 8 - 600);
    EXPECT_EQ(wrapper->requestedIndices(), (std::vector<long long>{0, 1, 2, 3, 4}));
    for (const auto& request : wrapper->requests) {
        EXPECT_EQ(request.priority, 4);
        // Noted by the wrapper at the moment of the request: the queue is held while the batch
        // goes in and released afterwards, as checked below.
        EXPECT_TRUE(request.queueSuspended);
        // A 200 × 100 page fitted into 100 points, at two pixels per point.
        EXPECT_EQ(request.size, (qm::SizeD{200, 100}));
        // The cell itself is the owner of its request, which tells it apart from a page view's
        // request.
        EXPECT_EQ(request.owner.lock().get(), strip().itemAt(request.index).get());
    }
    EXPECT_FALSE(wrapper->isQueueSuspended());
    EXPECT_EQ(strip().selectionIndex(), 0);
    EXPECT_TRUE(strip().itemAt(0)->selected());
    // The first cell is selected on loading without a notification, so listeners hear of changes
    // by the user alone.
    EXPECT_TRUE(selections.empty());
}

TEST_F(ThumbnailsViewControllerTest, ScrollingRequestsNewCellsAndReprioritisesTheQueue) {
    open(qm::test::buildBlankPdf(40));
    // A page-view request: no owner, priority 8.
    const auto pageRequest = wrapper->requestImageAtPage(7, {0, 0, 200, 100}, {400, 200}, {},
                                                         nullptr, 8, [](const QImage&) {});
    // This is 6: requests 0 to 4 are the first cells and 5 is the page view's. The scroll below
    // adds 6 to 10 for cells 10 to 14.
    const std::size_t first = wrapper->requests.size();

    // Row 10 starts at 1472 and row 14 at 2060, 10 points above the lower edge of the view at
    // 2070.
    scrollTo(1470);  // rows 10 to 14 in view, row 14 only in part
    EXPECT_EQ(wrapper->requestedIndices(first), (std::vector<long long>{10, 11, 12, 13, 14}));
    for (std::size_t i = 0; i < wrapper->requests.size(); ++i) {
        const long long index = wrapper->requests[i].index;
        if (i + 1 == first) {
            EXPECT_EQ(wrapper->priorityOf(i), 8) << "the page view's request keeps its priority";
        } else {
            // Cells that left the view drop to -4 and wait behind those in view at 4. The
            // priorities can be read because the wrapper's gate keeps the operations waiting.
            EXPECT_EQ(wrapper->priorityOf(i), index >= 10 ? 4 : -4) << index;
        }
    }

    // Back to the top: nothing new, the first cells move up again.
    const std::size_t before = wrapper->requests.size();
    scrollTo(0);
    EXPECT_EQ(wrapper->requests.size(), before);
    for (std::size_t i = 0; i < first - 1; ++i) {
        EXPECT_EQ(wrapper->priorityOf(i), 4) << wrapper->requests[i].index;
    }
    for (std::size_t i = first; i < before; ++i) {
        EXPECT_EQ(wrapper->priorityOf(i), -4) << wrapper->requests[i].index;
    }
    // The page view's request again, unchanged after two rounds of reprioritising.
    EXPECT_EQ(wrapper->priorityOf(first - 1), 8);
    EXPECT_FALSE(wrapper->isQueueSuspended());
}

// Row 1 starts at 149, so at these tops the upper edge of the view touches no cell. A search for
// the first visible row that needs a cell at that edge would come back empty.
TEST_F(ThumbnailsViewControllerTest, ScrollTopsInTheGapBetweenRowsStillFindCells) {
    open(qm::test::buildBlankPdf(40));
    // Every top from 138 to 148 lies below row 0 and above row 1.
    for (int top = 138; top <= 148; ++top) {
        scrollTo(top);
        EXPECT_EQ(wrapper->priorityOf(1), 4) << top;   // cell 1 is in view
        EXPECT_EQ(wrapper->priorityOf(0), -4) << top;  // cell 0 is not
    }
    // At top 138 the view ends at 738, one point into row 5 at 737. Row 6 starts at 884, below the
    // lowest edge reached, 748.
    EXPECT_EQ(wrapper->requestedIndices().back(), 5);
}

// Cells exist as soon as the strip is loaded; the image requests wait for it to be visible.
TEST_F(ThumbnailsViewControllerTest, HiddenStripRequestsNothingUntilShown) {
    open(qm::test::buildBlankPdf(12), /*shown=*/false);
    EXPECT_EQ(strip().itemViews().size(), 12U);
    EXPECT_TRUE(wrapper->requests.empty());

    controller->view()->show();
    QApplication::processEvents();
    EXPECT_EQ(wrapper->requestedIndices(), (std::vector<long long>{0, 1, 2, 3, 4}));

    controller->view()->hide();
    // Cell 4 starts at 590 and would reach into a view at 600, and cells 5 to 8 would be new.
    // Hidden, the strip asks for none of them and lowers cell 4 along with the rest.
    scrollTo(600);
    controller->updateLayout();
    EXPECT_EQ(wrapper->requests.size(), 5U);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(wrapper->priorityOf(i), -4);
    }
}

TEST_F(ThumbnailsViewControllerTest, ReloadRequestsTheVisibleCellsAfreshAndDropsOldImages) {
    open(qm::test::buildBlankPdf(10));
    ASSERT_EQ(wrapper->requests.size(), 5U);
    // A copy, because the request list grows during the reload and its elements may move.
    const auto oldCompletion = wrapper->requests[0].complete;
    controller->reload();
    EXPECT_EQ(wrapper->requestedIndices(5), (std::vector<long long>{0, 1, 2, 3, 4}));

    // The image asked for before the reload reaches the main thread after it: it lands nowhere.
    oldCompletion(pageImage(200, 100));
    executor->runPending();
    EXPECT_FALSE(strip().itemAt(0)->hasImage());
    // The dropped image is not counted either; otherwise late images would use up the budget.
    EXPECT_EQ(strip().heldImageBytes(), 0U);

    // Request 5 is cell 0 again, the first one made after the reload.
    wrapper->requests[5].complete(pageImage(200, 100));
    executor->runPending();
    EXPECT_TRUE(strip().itemAt(0)->hasImage());
    EXPECT_TRUE(strip().itemAt(0)->drawShadow());
    EXPECT_EQ(strip().heldImageBytes(), 200U * 100U * 4U);

    // A null image replaces the placeholder with nothing and casts no shadow.
    wrapper->requests[6].complete(QImage());
    executor->runPending();
    // A null image still counts as an answer: the cell is done waiting.
    EXPECT_TRUE(strip().itemAt(1)->hasImage());
    EXPECT_FALSE(strip().itemAt(1)->drawShadow());
}

// -270 is the same turn as 90, and 360 the same as 0, so both forms must give the same transform.
TEST_F(ThumbnailsViewControllerTest, ImagesAreTurnedByThePagesOwnRotation) {
    const std::vector<int> rotations{90, -270, 180, 360, 270, 0};
    open(pagesWithRotations(rotations));
    // At 1000 points the whole content of 6 × 147 - 8 = 874 fits, so cell 5, out of view at 600,
    // is requested too.
    controller->view()->resize(200, 1000);
    QApplication::processEvents();
    ASSERT_GE(wrapper->requests.size(), rotations.size());
    for (const auto& request : wrapper->requests) {
        request.complete(pageImage(100, 50));
    }
    executor->runPending();
    // The first four entries are cos, sin, -sin and cos of the angle: 0, 1, -1, 0 for 90 degrees.
    const qm::AffineTransform quarter{0, 1, -1, 0, 0, 0};
    const qm::AffineTransform half{-1, 0, 0, -1, 0, 0};
    const qm::AffineTransform threeQuarters{0, -1, 1, 0, 0, 0};
    const qm::AffineTransform expected[] = {quarter, quarter, half, {}, threeQuarters, {}};
    for (std::size_t i = 0; i < rotations.size(); ++i) {
        EXPECT_EQ(strip().itemAt(static_cast<long long>(i))->transform(), expected[i])
            << rotations[i];
        EXPECT_EQ(controller->transformForItemAtIndex(static_cast<long long>(i)), expected[i]);
    }
    // The six pages have indices 0 to 5; one step outside on either side gives the identity.
    EXPECT_TRUE(controller->transformForItemAtIndex(-1).isIdentity());
    EXPECT_TRUE(controller->transformForItemAtIndex(6).isIdentity());
}

TEST_F(ThumbnailsViewControllerTest, ImageArrivingWithoutADataSourceIsNotTurnedToNothing) {
    open(pagesWithRotations({90}));
    ASSERT_EQ(wrapper->requests.size(), 1U);
    // The request is already under way, so its image arrives with nobody left to ask for the
    // rotation. The cell then has to fall back to the identity, since an all-zero transform would
    // collapse the image.
    strip().setDataSource(nullptr);
    wrapper->requests[0].complete(pageImage(100, 50));
    executor->runPending();
    EXPECT_TRUE(strip().itemAt(0)->hasImage());
    EXPECT_TRUE(strip().itemAt(0)->transform().isIdentity());
    strip().setDataSource(controller.get());
}

// The completion may outlive the strip, because the wrapper keeps it. It must therefore not rely
// on the strip or its cells being there when the executor runs it.
TEST_F(ThumbnailsViewControllerTest, ImageArrivingAfterTheStripIsGoneIsDropped) {
    open(qm::test::buildBlankPdf(3));
    ASSERT_FALSE(wrapper->requests.empty());
    const auto complete = wrapper->requests[0].complete;
    controller.reset();
    complete(pageImage(200, 100));
    EXPECT_EQ(executor->runPending(), 1);  // ran, and touched nothing that is gone
}

TEST_F(ThumbnailsViewControllerTest, NoWrapperOrNoPagesMakesNoCells) {
    controller->view()->show();
    // Reloading before a wrapper is set is allowed and leaves the strip empty.
    controller->reload();
    EXPECT_TRUE(strip().itemViews().empty());
    // With no rows the height is 0 and not the -8 that 0 × 147 - 8 would give.
    EXPECT_EQ(strip().contentHeight(), 0);
    key(Qt::Key_Home);
    key(Qt::Key_End);
    EXPECT_TRUE(selections.empty());

    // Bytes that cannot be read as a PDF behave like a document without pages.
    open("not a PDF");
    EXPECT_TRUE(strip().itemViews().empty());
    EXPECT_TRUE(wrapper->requests.empty());
    EXPECT_EQ(strip().contentHeight(), 0);
}

TEST_F(ThumbnailsViewControllerTest, ClicksPostTheChosenCellOnce) {
    open(qm::test::buildBlankPdf(10));
    // Scrolled so that the offset matters: cell 2 starts at 296 and is pressed near 264 in the
    // widget, which would be cell 1 if the strip ignored the scroll position.
    scrollTo(100);
    click(0);  // the selected cell
    EXPECT_TRUE(selections.empty());
    click(2);
    EXPECT_EQ(selections, std::vector<long long>{2});
    EXPECT_EQ(strip().selectionIndex(), 2);
    EXPECT_EQ(scrollPosition(), 100) << "a click does not scroll";
    // Choosing the selected cell again posts nothing, so listeners do not reload the page they
    // show.
    click(2);
    EXPECT_EQ(selections, std::vector<long long>{2});
}

TEST_F(ThumbnailsViewControllerTest, KeysMoveTheSelectionByOneCell) {
    open(qm::test::buildBlankPdf(10));
    key(Qt::Key_Up);  // on the first cell
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(strip().selectionIndex(), 0);

    key(Qt::Key_Down);
    // Shift does not extend the selection; the key moves it by one cell as it does alone.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selections, (std::vector<long long>{1, 2}));

    key(Qt::Key_End);
    EXPECT_EQ(strip().selectionIndex(), 9);
    EXPECT_EQ(selections.back(), 9);
    // The last cell was scrolled into view.
    const qm::RectD last = strip().itemAt(9)->frame();
    EXPECT_TRUE(strip().visibleRect().contains(last));

    const std::size_t posted = selections.size();
    // At either end the selection stays put and no notification is sent for the unchanged index.
    key(Qt::Key_Down);  // on the last cell
    EXPECT_EQ(selections.size(), posted);

    key(Qt::Key_Home);
    EXPECT_EQ(strip().selectionIndex(), 0);
    EXPECT_TRUE(strip().visibleRect().contains(strip().itemAt(0)->frame()));
    EXPECT_EQ(selections.back(), 0);

    // Other keys change nothing here and go on to the parent.
    key(Qt::Key_Right);
    key(Qt::Key_PageDown);
    EXPECT_EQ(strip().selectionIndex(), 0);
    // A view without a parent shows what it does with the event itself: key events start out
    // accepted, so false means the view ignored it and Qt may pass it on.
    ThumbnailsView alone;
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&alone, &left);
    EXPECT_FALSE(left.isAccepted());
}

TEST_F(ThumbnailsViewControllerTest, ScrollToPageSelectsWithoutPosting) {
    open(qm::test::buildBlankPdf(10));
    // Pages count from 1 and cells from 0, so page 5 is cell 4.
    controller->scrollToPage(5);
    EXPECT_EQ(strip().selectionIndex(), 4);
    EXPECT_TRUE(strip().itemAt(4)->selected());
    EXPECT_FALSE(strip().itemAt(0)->selected());
    EXPECT_TRUE(strip().visibleRect().contains(strip().itemAt(4)->frame()));

    controller->scrollToPage(10);
    EXPECT_EQ(strip().selectionIndex(), 9);
    EXPECT_TRUE(strip().visibleRect().contains(strip().itemAt(9)->frame()));

    // No cell: nothing changes.
    for (const long long page : {0LL, 11LL, -3LL}) {
        // These pages map to cells -1, 10 and -4, none of which exists among 0 to 9.
        controller->scrollToPage(page);
        EXPECT_EQ(strip().selectionIndex(), 9) << page;
    }
    // The caller already shows the page; a notification here would send the change back to it.
    EXPECT_TRUE(selections.empty());
}

TEST_F(ThumbnailsViewControllerTest, SelectionLookFollowsPaletteFocusAndActivity) {
    open(qm::test::buildBlankPdf(3));
    QPalette light = strip().palette();
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    light.setColor(QPalette::Base, Qt::white);
    strip().setPalette(light);
    EXPECT_EQ(strip().thumbnailSelectionColor(), QColor(229, 238, 247));
    // The backdrop of the selected cell, above its image, and the bare strip beside cell 1's.
    const QImage shown = strip().grab().toImage();
    const qm::RectD cell0 = strip().itemAt(0)->frame();
    const qm::RectD cell1 = strip().itemAt(1)->frame();
    EXPECT_EQ(
        shown.pixelColor(static_cast<int>(cell0.minX()) + 56, static_cast<int>(cell0.minY()) + 3),
        QColor(229, 238, 247));
    EXPECT_EQ(
        shown.pixelColor(static_cast<int>(cell1.minX()) + 56, static_cast<int>(cell1.minY()) + 3),
        QColor(Qt::white));

    QPalette dark = light;
    // Base stays white, so the change to black comes from the window colour alone.
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    strip().setPalette(dark);
    EXPECT_EQ(strip().thumbnailSelectionColor(), QColor(Qt::black));

    controller->view()->activateWindow();
    // Focus takes effect in an active window, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->view()));
    strip().setFocus();
    EXPECT_TRUE(strip().drawsFocusedSelection());
    // Focus is kept while the application is inactive, so the look depends on both: losing either
    // one removes the focused selection.
    strip().setApplicationActive(false);
    EXPECT_FALSE(strip().drawsFocusedSelection());
    strip().setApplicationActive(true);
    strip().clearFocus();
    EXPECT_FALSE(strip().drawsFocusedSelection());
}

TEST_F(ThumbnailsViewControllerTest, WiderStripLaysOutMoreColumns) {
    // Set before open() so that the first layout has a 400-point view: rows 0 to 2 start at 2, 149
    // and 296, row 3 at 443.
    controller->view()->resize(200, 400);
    open(qm::test::buildBlankPdf(10));
    EXPECT_EQ(wrapper->requestedIndices(), (std::vector<long long>{0, 1, 2}));
    // Wide enough for two columns even beside a scroll bar.
    controller->view()->resize(320, 400);
    QApplication::processEvents();
    EXPECT_EQ(strip().currentRows(), 2);
    // Ten cells in two columns make 5 rows: 5 × 147 - 8 = 727. Cell 9 is in row 4, which starts at
    // 2 + 588 = 590.
    EXPECT_EQ(strip().contentHeight(), 727);
    EXPECT_EQ(strip().itemAt(9)->frame().minY(), 590);
    // Cells now in view are asked for; those asked before are not asked again.
    std::vector<long long> indices = wrapper->requestedIndices();
    // Sorted because the order of the later requests does not matter; a cell asked for twice would
    // still show as a duplicate.
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<long long>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ThumbnailsViewControllerTest, HeldImagesStayWithinTheBudget) {
    open(qm::test::buildBlankPdf(60));
    const std::size_t image = std::size_t{200} * 100 * 4;
    // Room for 8 images while a view shows about 5, so older ones must go as the strip scrolls on.
    strip().setImageBudget(8 * image);
    // The last step, 8400, is clamped to the end of the scroll range, 8812 - 600 = 8212.
    for (int top = 0; top <= 60 * 147; top += 600) {
        scrollTo(top);
        for (auto& request : wrapper->requests) {
            if (request.complete) {
                request.complete(pageImage(200, 100));
                // Cleared so that an image is delivered once per request; a repeat on a later
                // round would refill cells that had given theirs up.
                request.complete = nullptr;
            }
        }
        executor->runPending();
        EXPECT_LE(strip().heldImageBytes(), 8 * image) << top;
        // The cells in view keep their images.
        for (const auto& cell : strip().itemsInRect(strip().visibleRect())) {
            EXPECT_TRUE(cell->hasImage()) << top << " cell " << cell->index();
        }
    }
    // Back at the top, the first cells gave their images back and are asked for again.
    const std::size_t before = wrapper->requests.size();
    scrollTo(0);
    EXPECT_EQ(wrapper->requestedIndices(before), (std::vector<long long>{0, 1, 2, 3, 4}));
}

TEST_F(ThumbnailsViewControllerTest, EveryCellIsReachablePastTheTallestWidget) {
    // 200,000 cells in one column: rows far taller than any widget may be.
    CountedCells cells(200000);
    // The strip keeps a plain pointer to this local object, so the controller is put back as its
    // source at the end, before the object goes.
    strip().setDataSource(&cells);
    controller->view()->show();
    strip().reloadContent();
    ASSERT_EQ(strip().itemViews().size(), 200000U);
    // 29,399,992 points, beyond Qt's widget limit of 16,777,215. The strip therefore keeps to the
    // size of the view and paints at an offset.
    EXPECT_EQ(strip().contentHeight(), 200000.0 * 147 - 8);
    EXPECT_EQ(cells.requested, (std::vector<long long>{0, 1, 2, 3, 4}));

    // End selects the last cell and brings it into view, where it is asked for and painted.
    strip().setFocus();
    key(Qt::Key_End);
    EXPECT_EQ(strip().selectionIndex(), 199999);
    const qm::RectD last = strip().itemAt(199999)->frame();
    EXPECT_EQ(last.minY(), 2 + 199999.0 * 147);
    EXPECT_TRUE(strip().visibleRect().contains(last));
    ASSERT_FALSE(cells.requested.empty());
    EXPECT_EQ(cells.requested.back(), 199999);
    QPalette light = strip().palette();
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    light.setColor(QPalette::Base, Qt::white);
    strip().setPalette(light);
    const QImage shown = controller->view()->grab().toImage();
    const QPoint backdrop = strip().mapTo(
        controller->view(), QPoint(static_cast<int>(last.minX()) + 56,
                                   static_cast<int>(last.minY() - scrollPosition()) + 3));
    EXPECT_EQ(shown.pixelColor(backdrop), QColor(229, 238, 247));

    // A click there reports that cell; Home goes back to the first.
    key(Qt::Key_Up);
    EXPECT_EQ(strip().selectionIndex(), 199998);
    // Drops what the keys posted, so that the comparison below sees the click alone.
    selections.clear();
    click(199999);
    EXPECT_EQ(selections, std::vector<long long>{199999});
    key(Qt::Key_Home);
    // Cell 0 starts at 2, so bringing it into view may leave the top at 0, 1 or 2.
    EXPECT_LE(scrollPosition(), 2);
    EXPECT_TRUE(strip().visibleRect().contains(strip().itemAt(0)->frame()));
    // The wheel over the strip scrolls it.
    const int before = scrollPosition();
    const QPointF over(100, 100);
    // An angle delta of -120 is one notch of the wheel towards the user, which scrolls down.
    QWheelEvent wheel(over, strip().mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&strip(), &wheel);
    EXPECT_GT(scrollPosition(), before);
    EXPECT_FALSE(strip().visibleRect().contains(strip().itemAt(0)->frame()));
    strip().setDataSource(controller.get());
}

TEST_F(ThumbnailsViewControllerTest, StripPaintsItsBackgroundBelowTheLastRow) {
    open(qm::test::buildBlankPdf(2));
    // The window around the strip and the strip itself in colours of their own.
    QPalette outer = controller->view()->palette();
    outer.setColor(QPalette::Window, QColor(120, 120, 120));
    outer.setColor(QPalette::Base, QColor(120, 120, 120));
    controller->view()->setPalette(outer);
    QPalette own = strip().palette();
    own.setColor(QPalette::Window, QColor(236, 236, 236));
    own.setColor(QPalette::Base, QColor(250, 245, 240));
    strip().setPalette(own);
    // The height is 2 × 147 - 8 = 286, so the points at 320 and 590 are below the cells.
    ASSERT_LT(strip().contentHeight(), 300);

    // Grabbing the outer view shows what the user sees: a part the strip left unpainted would come
    // out in the grey of 120.
    const QImage shown = controller->view()->grab().toImage();
    // Beside a cell, below the last row and at the foot of the view.
    for (const QPoint at : {QPoint(4, 60), QPoint(100, 320), QPoint(100, 590)}) {
        EXPECT_EQ(shown.pixelColor(at), QColor(250, 245, 240)) << at.x() << "," << at.y();
    }
}

}  // namespace
