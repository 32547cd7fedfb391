// The page view on a long continuous document: pages far down are painted when they come into
// view, their links answer the pointer and clicks, and search highlights land on them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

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

constexpr int kPages = 1200;
// On a 600 × 800 page: layer (100, 150, 200, 50), leading to page 7.
const RectD kPageLink{100, 600, 200, 50};

// Built on the first call and kept for the whole run, since the tests open several windows on the
// same 1200 pages.
const std::string& longDocument() {
    static const std::string pdf = qm::test::buildPdf(qm::test::pagesOf(kPages));
    return pdf;
}

// Ignores the page it is asked about and hands out one shared list. A test therefore learns from a
// hit that some page's link was met, not which page's; the place of the point has to settle that.
class SameLinkOnEveryPage final : public ImageFieldViewDelegate {
  public:
    std::shared_ptr<const std::vector<LinkAnnotation>> anntationsForPage(
        const QPDFObjectHandle& /*page*/) override {
        return links_;
    }

  private:
    const std::shared_ptr<const std::vector<LinkAnnotation>> links_ =
        std::make_shared<const std::vector<LinkAnnotation>>(
            std::vector<LinkAnnotation>{{kPageLink, std::nullopt, 7}});
};

bool isRed(QColor c) {
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool isWhite(QColor c) {
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

// Drives a real page view with a fake image source. Tests choose a layout with continuous(), move
// with goTo(), and then decide through deliverVisible() if and when images arrive, so the state
// before an image comes can be checked as well.
class LongContinuousDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override { open(); }

    void TearDown() override { window.reset(); }

    // A fresh window on the document.
    void open() {
        qm::test::ensureApplication();
        // The old window goes before its wrapper is replaced. The new wrapper has its own request
        // list, so deliverVisible() does not answer requests of an earlier window.
        window.reset();
        wrapper = std::make_shared<FakeWrapper>(longDocument());
        window = std::make_unique<PageViewTestWindow>(wrapper, executor, &center);
        window->resize(900, 700);
        // Has to be set before show(). The widget then counts as shown and can be grabbed without
        // appearing on the screen.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        view().setDelegate(links);
        QApplication::processEvents();
    }

    ImageFieldView& view() { return window->pageView(); }

    void continuous(bool twoPage = false, bool cover = false) {
        view().setLayoutMode(ImageFieldLayoutModeContinuous);
        view().setTwoPage(twoPage);
        view().setHasCover(cover);
        view().reflect();
        // One layer per page must exist before a test indexes them. A failed ASSERT leaves just
        // this helper, and the calling test goes on.
        ASSERT_EQ(view().continuousLayers().size(), static_cast<std::size_t>(kPages));
    }

    void goTo(long long page) {
        window->interaction().showPage(page);
        QApplication::processEvents();
    }

    // Requests the visible pages and hands each current request its image.
    void deliverVisible(QColor colour) {
        view().updateLayer();
        // The wrapper keeps every request it recorded, including those for pages the view has
        // left. An image is delivered only if the view still lists that same request for the page,
        // so requests dropped by a jump from page 0 to 1000 stay unanswered.
        for (std::size_t i = 0; i < wrapper->requests.size(); ++i) {
            const auto& request = wrapper->requests[i];
            const auto current = view().renderingRequests().find(request.index);
            if (current != view().renderingRequests().end() &&
                current->second == request.handle.lock()) {
                wrapper->finish(i, qm::test::solidImage(colour));
            }
        }
        // Work the deliveries put on the executor runs here, so the images are in place when the
        // helper returns.
        executor->runPending();
    }

    // The mapping depends on the current scroll position, so points have to be mapped again after
    // goTo().
    QPointF widgetAt(PointD field) {
        return view().host()->viewToWidget().map(QPointF(field.x, field.y));
    }

    // The picture must have been grabbed at the present scroll position, because the mapping is
    // read now, not when the picture was taken.
    QColor colourAt(const QImage& shot, PointD field) {
        const QPoint p = widgetAt(field).toPoint();
        return shot.pixelColor(p);
    }

    RectD frameOf(long long page) {
        return pdf::frame_at_scale(view().layout()->pages[static_cast<std::size_t>(page)], 1.0);
    }

    // The field point of a point in the page's layer space (unturned pages).
    PointD onPage(long long page, PointD layerPoint) {
        const RectD frame = frameOf(page);
        return {frame.minX() + layerPoint.x, frame.minY() + layerPoint.y};
    }

    // Follows Qt's rule for the two button arguments: a move has no causing button, a press lists
    // the left button as held, and a release names it as the cause but no longer as held.
    // sendEvent() delivers before it returns.
    void mouse(QEvent::Type type, PointD field) {
        const QPointF at = widgetAt(field);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
        QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&view(), &event);
    }

    std::shared_ptr<qm::ManualExecutor> executor = std::make_shared<qm::ManualExecutor>();
    qm::NotificationCenter center;
    std::shared_ptr<FakeWrapper> wrapper;
    std::shared_ptr<SameLinkOnEveryPage> links = std::make_shared<SameLinkOnEveryPage>();
    // Declared last and so destroyed first: the window is given the address of center, which must
    // outlive it.
    std::unique_ptr<PageViewTestWindow> window;
};

TEST_F(LongContinuousDocumentTest, PagesFarDownArePaintedWhenTheyComeIntoView) {
    struct Case {
        const char* label;
        bool twoPage;
        bool cover;
    };
    for (const Case& c : {Case{"column", false, false}, Case{"rows of two", true, false},
                          Case{"rows with cover", true, true}}) {
        SCOPED_TRACE(c.label);
        // Each case needs a new window, or images delivered in the case before could pass for this
        // one's.
        open();
        continuous(c.twoPage, c.cover);
        goTo(1000);
        const PageRange shown = view().visibleRange();
        ASSERT_GT(shown.location, 900u);
        deliverVisible(Qt::red);
        const RectD visible = view().host()->visibleRect();
        const QImage shot = view().grab().toImage();
        int painted = 0;
        for (std::size_t i = shown.location; i < shown.location + shown.length; ++i) {
            const RectD frame = frameOf(static_cast<long long>(i)).intersection(visible);
            // Slivers at the edge of the view are skipped, as rounding to a pixel could land
            // outside them.
            if (frame.height() > 4) {
                EXPECT_TRUE(isRed(colourAt(shot, {frame.midX(), frame.midY()}))) << "page " << i;
                ++painted;
            }
        }
        // Without this the loop could pass by having checked no page at all.
        EXPECT_GE(painted, 1);
        // The margin above a row shows no page.
        const RectD top = frameOf(static_cast<long long>(shown.location + shown.length - 1));
        if (top.minY() - 8 > visible.minY()) {
            EXPECT_FALSE(isRed(colourAt(shot, {top.midX(), top.minY() - 8})));
        }

        // Further down, pages whose images have not come show their white background; the
        // red ones have gone.
        goTo(1150);
        // deliverVisible() is left out after the jump, so the requests for these pages are still
        // open when the picture is taken.
        const QImage later = view().grab().toImage();
        const RectD next = frameOf(1150).intersection(view().host()->visibleRect());
        ASSERT_GT(next.height(), 4);
        EXPECT_TRUE(isWhite(colourAt(later, {next.midX(), next.midY()})));
    }
}

TEST_F(LongContinuousDocumentTest, LinksFarDownAnswerThePointerAndClicks) {
    continuous();
    goTo(1000);
    // The link covers x 100 to 300 and y 150 to 200 of the layer, so (150, 175) is inside it and
    // (150, 400) is well below.
    const PointD onLink = onPage(1000, {150, 175});
    const PointD offLink = onPage(1000, {150, 400});
    // Not active before the page's image arrives.
    mouse(QEvent::MouseMove, onLink);
    EXPECT_NE(view().cursor().shape(), Qt::PointingHandCursor);
    deliverVisible(Qt::red);
    mouse(QEvent::MouseMove, onLink);
    EXPECT_EQ(view().cursor().shape(), Qt::PointingHandCursor);
    mouse(QEvent::MouseMove, offLink);
    EXPECT_NE(view().cursor().shape(), Qt::PointingHandCursor);
    // Asserted first because the next line dereferences the result.
    ASSERT_TRUE(window->interaction().linkAtPoint(onLink).has_value());
    EXPECT_EQ(window->interaction().linkAtPoint(onLink)->page, 7);
    // The link of a page far from the view is not hit, though its place is known.
    EXPECT_FALSE(window->interaction().linkAtPoint(onPage(400, {150, 175})).has_value());

    mouse(QEvent::MouseButtonPress, offLink);
    mouse(QEvent::MouseButtonRelease, offLink);
    EXPECT_EQ(view().currentPage(), 1000);
    // The link names page 7 counted from 1, while currentPage() counts from 0, hence 6 below.
    mouse(QEvent::MouseButtonPress, onLink);
    mouse(QEvent::MouseButtonRelease, onLink);
    QApplication::processEvents();
    EXPECT_EQ(view().currentPage(), 6);
    EXPECT_TRUE(view().visibleRange().contains(6));
}

TEST_F(LongContinuousDocumentTest, SearchHighlightFarDownLandsOnItsPage) {
    continuous();
    // A hit on a page not yet in view: stored, shown once the page's image arrives.
    QPainterPath hit;
    hit.addRect(100, 600, 200, 50);  // box space, y up: layer (100, 150, 200, 50)
    view().setSelectionPath(hit, 1100);
    view().reflect();
    EXPECT_EQ(view().selectionLayerAt(1100), nullptr);

    goTo(1100);
    deliverVisible(Qt::red);
    const auto selection = view().selectionLayerAt(1100);
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(view().continuousLayers()[1100]->hasSublayer(selection.get()));
    const QImage shot = view().grab().toImage();
    // The centre of the hit, which spans x 100 to 300 and y 150 to 200. The same point must be red
    // again after clearing, which shows that the highlight lay over the image and did not replace
    // it.
    const QColor inside = colourAt(shot, onPage(1100, {200, 175}));
    EXPECT_FALSE(isRed(inside)) << "the highlight covers the hit";
    EXPECT_TRUE(isRed(colourAt(shot, onPage(1100, {200, 400}))));

    // Cleared at once.
    view().clearAllSelection();
    // Grabbed with no reflect() or event processing in between, so the clearing must take effect
    // by itself.
    const QImage cleared = view().grab().toImage();
    EXPECT_TRUE(isRed(colourAt(cleared, onPage(1100, {200, 175}))));
}

}  // namespace
