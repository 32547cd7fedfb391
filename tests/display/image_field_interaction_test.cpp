#include "display/image_field_interaction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/page_view_test_window.h"
#include "image_field_view_fakes.h"
#include "support/qt_application.h"

namespace {

using qm::PointD;
using qm::RectD;
using qm::test::FakeWrapper;
using qm::test::pagesOf;
using qm::test::solidImage;

// The same links on every page.
class FixedLinks final : public ImageFieldViewDelegate {
  public:
    explicit FixedLinks(std::vector<LinkAnnotation> links)
        : links_(std::make_shared<const std::vector<LinkAnnotation>>(std::move(links))) {}
    std::shared_ptr<const std::vector<LinkAnnotation>> anntationsForPage(
        const QPDFObjectHandle& /*page*/) override {
        return links_;
    }

  private:
    std::shared_ptr<const std::vector<LinkAnnotation>> links_;
};

// Pages are 600 × 800 points; page-layer space has its origin at the top-left corner.
const RectD kPageLink{100, 600, 200, 50};       // layer (100, 150, 200, 50): to page 3
const RectD kFirstWebLink{100, 300, 200, 50};   // layer (100, 450, 200, 50)
const RectD kSecondWebLink{200, 300, 200, 50};  // layer (200, 450, 200, 50), on top
const RectD kRefusedLink{100, 100, 200, 50};    // layer (100, 650, 200, 50)

class ImageFieldInteractionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qm::test::ensureApplication();
        QApplication::setWheelScrollLines(3);
        wrapper = std::make_shared<FakeWrapper>(qm::test::buildPdf(pagesOf(4)));
        delegate = std::make_shared<FixedLinks>(std::vector<LinkAnnotation>{
            {kPageLink, std::nullopt, 3},
            {kFirstWebLink, "https://first.example/", 0},
            {kSecondWebLink, "https://second.example/", 0},
            {kRefusedLink, "file:///etc/passwd", 2},
        });
        window = std::make_unique<PageViewTestWindow>(wrapper, executor, &center);
        window->resize(900, 700);
        window->show();
        view().setDelegate(delegate);
        interaction = &window->interaction();
        interaction->setAddressOpener([this](const QUrl& url) { opened.push_back(url); });
        token = center.addObserver(
            kImageFieldViewCurrentPageDidChange, &view(), [this](const qm::Notification& n) {
                posted.push_back(std::any_cast<long long>(n.userInfo.at("page")));
            });
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        interaction = nullptr;
        window.reset();
    }

    ImageFieldView& view() { return window->pageView(); }
    qm::MagnifyingScrollView& scroll() { return window->scrollView(); }

    // Requests the shown pages and hands every current request its image.
    void showImages() {
        view().updateLayer();
        for (std::size_t i = 0; i < wrapper->requests.size(); ++i) {
            const auto& request = wrapper->requests[i];
            const auto current = view().renderingRequests().find(request.index);
            if (current != view().renderingRequests().end() &&
                current->second == request.handle.lock()) {
                wrapper->finish(i, solidImage(Qt::white));
            }
        }
        executor->runPending();
        ASSERT_FALSE(view().showingPages().empty());
    }

    void key(int code) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(&view(), &event);
    }

    void wheel(double angleY) {
        QWheelEvent event({100, 100}, {100, 100}, QPoint(), QPoint(0, static_cast<int>(angleY)),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view(), &event);
    }

    void mouse(QEvent::Type type, QPointF widget, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove && !interaction->isDragging()
                                          ? Qt::MouseButtons(Qt::NoButton)
                                          : Qt::MouseButtons(button);
        QMouseEvent event(type, widget, widget, type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, Qt::NoModifier);
        QCoreApplication::sendEvent(&view(), &event);
    }

    // Widget point of a point in page 0's layer space (page by page, so the layer is at the
    // field's origin).
    QPointF widgetAt(PointD layerPoint) {
        return view().host()->viewToWidget().map(QPointF(layerPoint.x, layerPoint.y));
    }

    RectD visible() { return view().host()->visibleRect(); }

    std::shared_ptr<qm::ManualExecutor> executor = std::make_shared<qm::ManualExecutor>();
    qm::NotificationCenter center;
    std::shared_ptr<FakeWrapper> wrapper;
    std::shared_ptr<FixedLinks> delegate;
    std::unique_ptr<PageViewTestWindow> window;
    ImageFieldInteraction* interaction = nullptr;
    qm::ObserverToken token;
    std::vector<long long> posted;
    std::vector<QUrl> opened;
};

TEST_F(ImageFieldInteractionTest, KeysMovePagesAtTheEdges) {
    const double clipHeight = scroll().clipBounds().height();
    ASSERT_LT(clipHeight, 800) << "the page must be taller than the window";
    ASSERT_EQ(visible().minY(), 0);

    // Down away from the bottom scrolls.
    key(Qt::Key_Down);
    EXPECT_EQ(view().currentPage(), 0);
    EXPECT_DOUBLE_EQ(visible().minY(), 32);

    // Page Down scrolls by the visible height, which the clip stops at the page's bottom.
    key(Qt::Key_PageDown);
    EXPECT_EQ(view().currentPage(), 0);
    EXPECT_DOUBLE_EQ(visible().maxY(), 800);

    // At the bottom, Down shows the next page's top.
    key(Qt::Key_Down);
    EXPECT_EQ(view().currentPage(), 1);
    EXPECT_DOUBLE_EQ(visible().minY(), 0);

    // At the top, Up shows the previous page's bottom.
    key(Qt::Key_Up);
    EXPECT_EQ(view().currentPage(), 0);
    EXPECT_DOUBLE_EQ(visible().maxY(), 800);

    // At the bottom, Page Down shows the next page from its top, so nothing is skipped.
    key(Qt::Key_PageDown);
    EXPECT_EQ(view().currentPage(), 1);
    EXPECT_DOUBLE_EQ(visible().minY(), 0);

    // At the top, Page Up shows the previous page from its bottom; away from the top it
    // scrolls by the visible height, which the clip stops at the page's top.
    key(Qt::Key_PageUp);
    EXPECT_EQ(view().currentPage(), 0);
    EXPECT_DOUBLE_EQ(visible().maxY(), 800);
    key(Qt::Key_PageUp);
    EXPECT_EQ(view().currentPage(), 0);
    EXPECT_DOUBLE_EQ(visible().minY(), 0);

    // End and Home jump to the last and first pages, at their tops; End on the last page and
    // Home on the first do nothing.
    key(Qt::Key_End);
    EXPECT_EQ(view().currentPage(), 3);
    EXPECT_DOUBLE_EQ(visible().minY(), 0);
    key(Qt::Key_End);
    key(Qt::Key_Home);
    key(Qt::Key_Home);
    EXPECT_EQ(view().currentPage(), 0);
    EXPECT_EQ(posted, (std::vector<long long>{1, 0, 1, 0, 3, 0}));

    // Other keys are not taken.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    other.ignore();
    QCoreApplication::sendEvent(&view(), &other);
    EXPECT_EQ(view().currentPage(), 0);
}

TEST_F(ImageFieldInteractionTest, WheelTurnsPagesOnlyBeyondOneLine) {
    key(Qt::Key_End);
    key(Qt::Key_Home);
    posted.clear();
    scroll().scrollToPoint({0, 800});
    ASSERT_DOUBLE_EQ(visible().maxY(), 800);
    // A third of a notch is one line: no turn.
    wheel(-40);
    EXPECT_EQ(view().currentPage(), 0);
    // One notch towards the end at the bottom shows the next page from its top, one towards
    // the start there shows the previous page from its bottom.
    wheel(-120);
    EXPECT_EQ(view().currentPage(), 1);
    EXPECT_DOUBLE_EQ(visible().minY(), 0);
    wheel(120);
    EXPECT_EQ(view().currentPage(), 0);
    EXPECT_DOUBLE_EQ(visible().maxY(), 800);
    EXPECT_EQ(posted, (std::vector<long long>{1, 0}));
}

// Zoomed in so that a page is taller than the window, paging with Page Down from the first
// page's top to the last page's bottom, and back with Page Up, shows every part of every page.
TEST_F(ImageFieldInteractionTest, PagingThroughTheDocumentSkipsNothing) {
    for (const bool twoPage : {false, true}) {
        view().setTwoPage(twoPage);
        view().reflect();
        key(Qt::Key_Home);
        scroll().scrollToPoint({0, 0});
        ASSERT_LT(scroll().clipBounds().height(), 800);
        for (const int direction : {Qt::Key_PageDown, Qt::Key_PageUp}) {
            // The covered stretches of each shown page or spread, by its first page.
            std::map<long long, std::vector<std::pair<double, double>>> seen;
            for (int step = 0; step < 40; ++step) {
                seen[view().currentPage()].emplace_back(visible().minY(), visible().maxY());
                const long long page = view().currentPage();
                const RectD before = visible();
                key(direction);
                if (view().currentPage() == page && visible() == before) {
                    break;  // the end of the document
                }
            }
            const std::vector<long long> spreads =
                twoPage ? std::vector<long long>{0, 2} : std::vector<long long>{0, 1, 2, 3};
            for (const long long start : spreads) {
                auto stretches = seen[start];
                std::sort(stretches.begin(), stretches.end());
                double reached = 0;
                for (const auto& [top, bottom] : stretches) {
                    EXPECT_LE(top, reached) << "gap on page " << start << " two-page " << twoPage;
                    reached = std::max(reached, bottom);
                }
                EXPECT_EQ(reached, 800) << "page " << start << " two-page " << twoPage;
            }
            EXPECT_EQ(view().currentPage(), direction == Qt::Key_PageDown ? spreads.back() : 0);
        }
    }
}

TEST_F(ImageFieldInteractionTest, NoDocumentTakesNoKeys) {
    view().loadDocument(nullptr);
    interaction->syncFocusPolicy();
    EXPECT_FALSE(interaction->acceptsFirstResponder());
    EXPECT_EQ(view().focusPolicy(), Qt::NoFocus);
    key(Qt::Key_End);
    interaction->showPage(2);
    interaction->moveToNextPage();
    EXPECT_EQ(view().currentPage(), 0);
    EXPECT_TRUE(posted.empty());
}

TEST_F(ImageFieldInteractionTest, DragPansWithThePointerAndStopsAtTheEdges) {
    scroll().setMagnification(2.0);
    scroll().scrollToPoint({100, 100});
    const RectD clip = scroll().clipBounds();
    ASSERT_EQ(clip.origin, (PointD{100, 100}));
    interaction->setDragMode(true);

    mouse(QEvent::MouseButtonPress, {300, 300});
    EXPECT_TRUE(interaction->isDragging());
    EXPECT_EQ(scroll().documentCursor()->shape(), Qt::ClosedHandCursor);
    // 50 pixels left and 80 up at magnification 2: the document follows by 25 and 40 points.
    mouse(QEvent::MouseMove, {250, 220});
    EXPECT_DOUBLE_EQ(scroll().clipBounds().minX(), 125);
    EXPECT_DOUBLE_EQ(scroll().clipBounds().minY(), 140);
    mouse(QEvent::MouseMove, {-5000, -5000});
    EXPECT_DOUBLE_EQ(scroll().clipBounds().minX(), 600 - clip.width());
    EXPECT_DOUBLE_EQ(scroll().clipBounds().minY(), 800 - clip.height());
    mouse(QEvent::MouseMove, {5000, 5000});
    EXPECT_DOUBLE_EQ(scroll().clipBounds().minX(), 0);
    EXPECT_DOUBLE_EQ(scroll().clipBounds().minY(), 0);
    mouse(QEvent::MouseButtonRelease, {5000, 5000});
    EXPECT_FALSE(interaction->isDragging());
    EXPECT_EQ(scroll().documentCursor()->shape(), Qt::OpenHandCursor);

    // After the release, moves pan nothing.
    mouse(QEvent::MouseMove, {300, 300});
    EXPECT_EQ(scroll().clipBounds().origin, (PointD{0, 0}));
}

TEST_F(ImageFieldInteractionTest, DragWithoutScrollersNeitherPansNorFollowsLinks) {
    showImages();
    scroll().setHasHorizontalScroller(false);
    scroll().setHasVerticalScroller(false);
    interaction->setDragMode(true);
    EXPECT_FALSE(interaction->canDragMove());
    const PointD origin = scroll().clipBounds().origin;
    mouse(QEvent::MouseButtonPress, widgetAt({150, 175}));
    mouse(QEvent::MouseMove, widgetAt({0, 0}));
    EXPECT_FALSE(interaction->isDragging());
    EXPECT_EQ(scroll().clipBounds().origin, origin);
    EXPECT_EQ(view().currentPage(), 0);
}

TEST_F(ImageFieldInteractionTest, LinkCursorOnlyInSelectMode) {
    // Before the page image arrives its links are not active.
    mouse(QEvent::MouseMove, widgetAt({150, 175}));
    EXPECT_NE(view().cursor().shape(), Qt::PointingHandCursor);
    showImages();
    mouse(QEvent::MouseMove, widgetAt({150, 175}));
    EXPECT_EQ(view().cursor().shape(), Qt::PointingHandCursor);
    mouse(QEvent::MouseMove, widgetAt({150, 300}));
    EXPECT_EQ(view().cursor().shape(), Qt::ArrowCursor);

    interaction->setDragMode(true);
    mouse(QEvent::MouseMove, widgetAt({150, 175}));
    EXPECT_EQ(view().cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(ImageFieldInteractionTest, LinkCursorFollowsThePagesUnderAStillPointer) {
    mouse(QEvent::MouseMove, widgetAt({150, 175}));
    EXPECT_NE(view().cursor().shape(), Qt::PointingHandCursor);
    // The image with its links arrives; the pointer has not moved.
    showImages();
    EXPECT_EQ(view().cursor().shape(), Qt::PointingHandCursor);
    // The page scrolls away under the pointer: no link there any more.
    scroll().scrollToPoint({0, 100});
    EXPECT_EQ(view().cursor().shape(), Qt::ArrowCursor);
    scroll().scrollToPoint({0, 0});
    EXPECT_EQ(view().cursor().shape(), Qt::PointingHandCursor);
    // Another page: its links are not active before its image arrives, then they are.
    interaction->showPage(1);
    EXPECT_EQ(view().cursor().shape(), Qt::ArrowCursor);
    showImages();
    EXPECT_EQ(view().cursor().shape(), Qt::PointingHandCursor);
    // Once the pointer has left, nothing follows it; coming back in sets the cursor for
    // where it enters.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view(), &leave);
    interaction->showPage(2);
    showImages();
    const QPointF away = widgetAt({150, 300});
    QEnterEvent enterAway(away, away, view().mapToGlobal(away));
    QCoreApplication::sendEvent(&view(), &enterAway);
    EXPECT_EQ(view().cursor().shape(), Qt::ArrowCursor);
    QCoreApplication::sendEvent(&view(), &leave);
    const QPointF onLink = widgetAt({150, 175});
    QEnterEvent enterOnLink(onLink, onLink, view().mapToGlobal(onLink));
    QCoreApplication::sendEvent(&view(), &enterOnLink);
    EXPECT_EQ(view().cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ImageFieldInteractionTest, LinkCursorOnlyWhereAClickWouldFollow) {
    // One link per band of the page; the last two overlap, the refused one on top.
    const auto band = [](int row) { return RectD{50, 740.0 - row * 60.0, 300, 40}; };
    const struct {
        const char* name;
        LinkAnnotation link;
        bool follows;
    } cases[] = {
        {"web address", {band(0), "https://example.com/", 0}, true},
        {"mail address", {band(1), "mailto:someone@example.com", 0}, true},
        {"page of the document", {band(2), std::nullopt, 4}, true},
        {"local file", {band(3), "file:///etc/passwd", 0}, false},
        {"script", {band(4), "javascript:alert(1)", 0}, false},
        {"other scheme", {band(5), "custom-handler:run", 0}, false},
        {"malformed address", {band(6), "https://exa mple.com/", 0}, false},
        {"page the document lacks", {band(7), std::nullopt, 5}, false},
        {"no target", {band(8), std::nullopt, 0}, false},
        {"refused link over a followed one", {band(9), "file:///tmp/x", 0}, false},
    };
    std::vector<LinkAnnotation> links;
    for (const auto& c : cases) {
        links.push_back(c.link);
    }
    links.insert(links.end() - 1, {band(9), "https://under.example/", 0});
    const auto bands = std::make_shared<FixedLinks>(links);
    view().setDelegate(bands);
    // The page is asked for again, now with these links.
    view().setNeedsForceUpdate(true);
    showImages();
    ASSERT_EQ(view().showingPages().at(0)->annots->size(), links.size());
    ASSERT_GT(visible().maxY(), 800 - band(9).minY());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Layer space has y down: the band's middle.
        const PointD point{100, 800 - (c.link.rect.minY() + 20)};
        mouse(QEvent::MouseMove, widgetAt({10, 10}));
        mouse(QEvent::MouseMove, widgetAt(point));
        EXPECT_EQ(view().cursor().shape() == Qt::PointingHandCursor, c.follows);
        // The click agrees with the cursor.
        opened.clear();
        mouse(QEvent::MouseButtonPress, widgetAt(point));
        mouse(QEvent::MouseButtonRelease, widgetAt(point));
        EXPECT_EQ(!opened.empty() || view().currentPage() != 0, c.follows);
        if (view().currentPage() != 0) {
            interaction->showPage(0);
            showImages();
        }
    }
}

TEST_F(ImageFieldInteractionTest, ClicksFollowOneLink) {
    showImages();
    const struct {
        const char* name;
        PointD point;
        long long page;
        std::vector<QUrl> opened;
    } cases[] = {
        {"nothing there", {150, 300}, 0, {}},
        {"refused address", {150, 675}, 0, {}},
        {"web link", {150, 475}, 0, {QUrl("https://first.example/")}},
        {"overlap: the topmost only", {250, 475}, 0, {QUrl("https://second.example/")}},
        {"page link", {150, 175}, 2, {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        mouse(QEvent::MouseButtonPress, widgetAt(c.point));
        mouse(QEvent::MouseButtonRelease, widgetAt(c.point));
        EXPECT_EQ(view().currentPage(), c.page) << c.name;
        EXPECT_EQ(opened, c.opened) << c.name;
    }
    EXPECT_EQ(posted, (std::vector<long long>{2}));
}

TEST_F(ImageFieldInteractionTest, ZoomAnimationEndsWithImagesAtTheNewSize) {
    showImages();
    ASSERT_FALSE(wrapper->requests.empty());
    const qm::SizeD before = wrapper->requests.back().size;
    const double start = scroll().magnification();
    scroll().setMagnificationAnimationDuration(std::chrono::milliseconds(20));

    const struct {
        double requested;
        double applied;
    } cases[] = {{start * 2, start * 2}, {50, 6.0}};
    for (const auto& c : cases) {
        const std::size_t count = wrapper->requests.size();
        interaction->beginMagnification(c.requested);
        EXPECT_TRUE(view().magnifing());
        QElapsedTimer timer;
        timer.start();
        while (view().magnifing() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_FALSE(view().magnifing()) << c.requested;
        EXPECT_DOUBLE_EQ(scroll().magnification(), c.applied);
        view().updateLayer();
        ASSERT_GT(wrapper->requests.size(), count) << c.requested;
        const qm::SizeD after = wrapper->requests.back().size;
        EXPECT_DOUBLE_EQ(after.width, before.width / start * c.applied) << c.requested;
        EXPECT_DOUBLE_EQ(after.height, before.height / start * c.applied) << c.requested;
    }
}

TEST_F(ImageFieldInteractionTest, ContinuousScrollingMovesTheCurrentPage) {
    view().setLayoutMode(ImageFieldLayoutModeContinuous);
    view().reflect();
    posted.clear();
    const auto top = [this](std::size_t page) {
        return pdf::frame_at_scale(view().layout()->pages.at(page), 1.0).minY();
    };

    interaction->showPage(2);
    EXPECT_DOUBLE_EQ(visible().minY(), top(2));
    EXPECT_EQ(view().currentPage(), 2);
    interaction->moveToNextPage();
    EXPECT_DOUBLE_EQ(visible().minY(), top(3));
    EXPECT_EQ(view().currentPage(), 3);
    EXPECT_EQ(interaction->currentPDFPage(), 4u);
    EXPECT_EQ(posted, (std::vector<long long>{2, 3}));

    // While a zoom runs, scrolling leaves the current page alone; the end step settles it.
    scroll().setMagnificationAnimationDuration(std::chrono::milliseconds(20));
    interaction->beginMagnification(1.5);
    interaction->showPage(0);
    EXPECT_LT(visible().minY(), top(1));
    EXPECT_EQ(view().currentPage(), 3);
    QElapsedTimer timer;
    timer.start();
    while (view().magnifing() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_FALSE(view().magnifing());
    // The page under the visible centre.
    const qm::PointD centre{visible().midX(), visible().midY()};
    long long under = -1;
    for (const auto& page : view().layout()->pages) {
        if (pdf::frame_at_scale(page, 1.0).contains(centre)) {
            under = static_cast<long long>(page.index);
        }
    }
    ASSERT_GE(under, 0) << "the visible centre lies between pages";
    EXPECT_LT(under, 3);
    EXPECT_EQ(view().currentPage(), under);
    EXPECT_EQ(posted, (std::vector<long long>{2, 3, under}));
}

TEST_F(ImageFieldInteractionTest, FitToWindowReportsTheAppliedMagnification) {
    const qm::SizeD clip = scroll().clipFrameSize();
    const double paged = interaction->magnifyToFit();
    EXPECT_DOUBLE_EQ(paged, std::min(clip.width / 600, clip.height / 800));
    EXPECT_DOUBLE_EQ(scroll().magnification(), paged);

    view().setLayoutMode(ImageFieldLayoutModeContinuous);
    view().reflect();
    const double width = view().frameSize().width;
    const double topBefore = view().host()->visibleRect().minY();
    const double continuous = interaction->magnifyToFit();
    EXPECT_DOUBLE_EQ(continuous, scroll().clipFrameSize().width / width);
    EXPECT_DOUBLE_EQ(scroll().magnification(), continuous);
    // Fitting the width keeps the top of what was shown in place.
    EXPECT_NEAR(view().host()->visibleRect().minY(), topBefore, 1.0);

    view().setFitToWindow(true);
    interaction->syncScroller();
    EXPECT_FALSE(scroll().hasHorizontalScroller());
    EXPECT_TRUE(scroll().hasVerticalScroller());

    // A pinch leaves fit-to-window and brings both scrollers back.
    emit scroll().liveMagnifyStarted();
    EXPECT_FALSE(view().fitToWindow());
    EXPECT_TRUE(scroll().hasHorizontalScroller());
    EXPECT_TRUE(scroll().hasVerticalScroller());
}

}  // namespace
