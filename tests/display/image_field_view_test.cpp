/*
 * Checks the page view's bookkeeping with no real drawing: each test builds a ViewFixture and
 * plays both the drawing queue and the main thread by hand. Setters mark bits in
 * pendingReflection, reflect turns the marked bits into a layout pass, and updateLayer asks the
 * wrapper for the images that are missing. deliver hands an image back and runs the step that puts
 * it on a layer, which moves the page from renderingRequests to showingPages. By holding images
 * back, or delivering them late or empty, the tests pin down what the view shows between those
 * steps.
 */
#include "display/image_field_view.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <set>

#include "image_field_view_fakes.h"
#include "support/qt_application.h"

namespace {

using qm::RectD;
using qm::SizeD;
using qm::test::pagesOf;
using qm::test::solidImage;
using qm::test::ViewFixture;

// Makes sure the application object exists before a view is built. The ViewFixture is left to the
// test bodies, since the table tests need a fresh one for each row.
class ImageFieldViewTest : public ::testing::Test {
  protected:
    void SetUp() override { qm::test::ensureApplication(); }
};

// Drops the handles, so that a test can compare just the page indices with an expected set.
std::set<long long> keysOf(const std::map<long long, std::shared_ptr<ActivePageHandler>>& map) {
    std::set<long long> keys;
    for (const auto& [page, handle] : map) {
        keys.insert(page);
    }
    return keys;
}

TEST_F(ImageFieldViewTest, SettersOnlyMarkTheirBits) {
    // Each row makes one change and names the exact bits it must leave pending. The "same" rows
    // set the value a plain document already has, and must mark nothing. The selection row marks
    // its bit even though it clears a selection that was never set.
    const struct {
        const char* name;
        std::function<void(ImageFieldView&)> change;
        unsigned bits;
    } cases[] = {
        {"gap", [](ImageFieldView& v) { v.setGap(5); }, ImageFieldView::kReflectGeometry},
        {"same gap", [](ImageFieldView& v) { v.setGap(0); }, 0},
        {"two page", [](ImageFieldView& v) { v.setTwoPage(true); },
         ImageFieldView::kReflectGeometry | ImageFieldView::kReflectContent},
        {"cover", [](ImageFieldView& v) { v.setHasCover(true); },
         ImageFieldView::kReflectGeometry | ImageFieldView::kReflectContent},
        {"direction", [](ImageFieldView& v) { v.setPageDirection(1); },
         ImageFieldView::kReflectGeometry | ImageFieldView::kReflectContent},
        {"same direction", [](ImageFieldView& v) { v.setPageDirection(0); }, 0},
        {"fit", [](ImageFieldView& v) { v.setFitToWindow(true); },
         ImageFieldView::kReflectGeometry},
        {"mode", [](ImageFieldView& v) { v.setLayoutMode(1); }, ImageFieldView::kReflectLayoutMode},
        {"same mode", [](ImageFieldView& v) { v.setLayoutMode(0); }, 0},
        {"selection", [](ImageFieldView& v) { v.setSelectionPath(std::nullopt, 0); },
         ImageFieldView::kReflectSelection},
    };
    for (const auto& c : cases) {
        ViewFixture f(pagesOf(4));
        f.load();
        // Read after load, which does a layout of its own; only passes caused by the setter should
        // count.
        const int passes = f.host.layoutPasses;
        // A copy, not a pointer: the comparison below needs the values from before the change.
        const auto layout = *f.view->layout();
        c.change(*f.view);
        EXPECT_EQ(f.view->pendingReflection(), c.bits) << c.name;
        // Nothing laid out or requested yet.
        EXPECT_EQ(f.host.layoutPasses, passes) << c.name;
        EXPECT_EQ(f.view->layout()->field_size, layout.field_size) << c.name;
        EXPECT_EQ(f.view->layout()->has_second, layout.has_second) << c.name;
        // Holds even after load: images are asked for in updateLayer, not while loading or in a
        // setter.
        EXPECT_TRUE(f.wrapper->requests.empty()) << c.name;
        f.view->reflect();
        EXPECT_EQ(f.view->pendingReflection(), 0u) << c.name;
    }
}

TEST_F(ImageFieldViewTest, LayoutSettersNeedADocument) {
    ViewFixture f(pagesOf(4));
    // These four settings are ignored while no document is loaded: the values stay at their
    // defaults and no bit is marked, so there is nothing left over to apply to a document loaded
    // later.
    f.view->setGap(5);
    f.view->setTwoPage(true);
    f.view->setHasCover(true);
    f.view->setPageDirection(1);
    EXPECT_EQ(f.view->pendingReflection(), 0u);
    EXPECT_FALSE(f.view->twoPage());
    EXPECT_EQ(f.view->gap(), 0.0);
    EXPECT_FALSE(f.view->isFirstPage());
    EXPECT_FALSE(f.view->isLastPage());
    // Page numbers here start at 1, so 0 is free to mean that there is no second page.
    EXPECT_EQ(f.view->secondPDFPage(), 0u);
    EXPECT_TRUE(f.view->pageRotations().empty());
    // The view's own settings work without one.
    f.view->setFitToWindow(true);
    EXPECT_EQ(f.view->pendingReflection(), ImageFieldView::kReflectGeometry);
    // With a bit pending and no document, an update must still pass quietly and request nothing.
    f.view->updateLayer();
    EXPECT_TRUE(f.wrapper->requests.empty());
}

TEST_F(ImageFieldViewTest, OneReflectAppliesAllChangesInOnePass) {
    ViewFixture f(pagesOf(6));
    f.load();
    f.view->updateLayer();
    ASSERT_EQ(f.wrapper->requests.size(), 1u);
    f.deliver(0, solidImage(Qt::red));
    ASSERT_FALSE(f.view->firstLayer()->contents.isNull());

    const int passes = f.host.layoutPasses;
    // Three changes, one reflect: the bits add up, so the host sees a single new layout pass
    // instead of three.
    f.view->setHasCover(true);
    f.view->setPageDirection(1);
    f.view->setGap(7);
    // Still shown as before.
    EXPECT_FALSE(f.view->firstLayer()->contents.isNull());
    f.view->reflect();
    EXPECT_EQ(f.host.layoutPasses, passes + 1);
    // The cover and direction changes mark content as well as geometry, and so reflect drops the
    // shown image. The next updateLayer therefore asks for page 0 a second time.
    EXPECT_TRUE(f.view->firstLayer()->contents.isNull());
    EXPECT_TRUE(f.view->showingPages().empty());
    f.view->updateLayer();
    EXPECT_EQ(f.wrapper->requestsFor(0).size(), 2u);

    // A gap change keeps the shown image.
    f.deliver(f.wrapper->requestsFor(0).back(), solidImage(Qt::blue));
    // The gap marks geometry alone, so the layers move but their images still fit.
    f.view->setGap(9);
    f.view->reflect();
    EXPECT_FALSE(f.view->firstLayer()->contents.isNull());
}

// Each row edits the catalog of a three-page document and lists the settings that loading must
// derive from it. Mode 1 is the continuous column and mode 0 the paged view; direction 1 is right
// to left. Entries of the wrong type, such as a string for a name or an integer for a boolean,
// must leave the defaults in place. When both direction keys are present, /Direction decides.
TEST_F(ImageFieldViewTest, ViewerPreferencesAndPageLayout) {
    using Edit = std::function<void(QPDFObjectHandle & catalog)>;
    auto layout = [](const char* name) {
        return [name](QPDFObjectHandle& catalog) {
            catalog.replaceKey("/PageLayout", QPDFObjectHandle::newName(name));
        };
    };
    // The entries are captured by copy, because the returned edit runs later, when the fixture
    // builds its PDF.
    auto preferences = [](std::vector<std::pair<std::string, QPDFObjectHandle>> entries) {
        return [entries](QPDFObjectHandle& catalog) {
            QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
            for (const auto& [key, value] : entries) {
                dict.replaceKey(key, value);
            }
            catalog.replaceKey("/ViewerPreferences", dict);
        };
    };
    const auto name = [](const char* n) { return QPDFObjectHandle::newName(n); };
    const struct {
        const char* label;
        Edit edit;
        int mode;
        bool twoPage;
        bool cover;
        int direction;
        bool fit;
    } cases[] = {
        {"nothing", {}, 0, false, false, 0, false},
        {"OneColumn", layout("/OneColumn"), 1, false, false, 0, false},
        {"TwoColumnLeft", layout("/TwoColumnLeft"), 1, true, false, 0, false},
        {"TwoColumnRight", layout("/TwoColumnRight"), 1, true, true, 0, false},
        {"TwoPageLeft", layout("/TwoPageLeft"), 0, true, false, 0, false},
        {"TwoPageRight", layout("/TwoPageRight"), 0, true, true, 0, false},
        {"SinglePage", layout("/SinglePage"), 0, false, false, 0, false},
        {"unknown name", layout("/Diagonal"), 0, false, false, 0, false},
        {"layout as a string",
         [](QPDFObjectHandle& c) {
             c.replaceKey("/PageLayout", QPDFObjectHandle::newString("OneColumn"));
         },
         0, false, false, 0, false},
        {"Direction R2L", preferences({{"/Direction", name("/R2L")}}), 0, false, false, 1, false},
        {"PageDirection R2L", preferences({{"/PageDirection", name("/R2L")}}), 0, false, false, 1,
         false},
        {"Direction L2R wins",
         preferences({{"/Direction", name("/L2R")}, {"/PageDirection", name("/R2L")}}), 0, false,
         false, 0, false},
        {"FitWindow true", preferences({{"/FitWindow", QPDFObjectHandle::newBool(true)}}), 0, false,
         false, 0, true},
        {"FitWindow not a boolean", preferences({{"/FitWindow", QPDFObjectHandle::newInteger(1)}}),
         0, false, false, 0, false},
        {"preferences not a dictionary",
         [](QPDFObjectHandle& c) {
             c.replaceKey("/ViewerPreferences", QPDFObjectHandle::newName("/R2L"));
         },
         0, false, false, 0, false},
    };
    for (const auto& c : cases) {
        ViewFixture f(pagesOf(3), [&](QPDF& pdf) {
            // The first row has no edit, and calling an empty std::function would throw.
            if (c.edit) {
                // The handle refers to the document's own catalog object, so a change made through
                // it ends up in the PDF.
                QPDFObjectHandle catalog = pdf.getRoot();
                c.edit(catalog);
            }
        });
        f.load();
        EXPECT_EQ(f.view->layoutMode(), c.mode) << c.label;
        EXPECT_EQ(f.view->twoPage(), c.twoPage) << c.label;
        EXPECT_EQ(f.view->hasCover(), c.cover) << c.label;
        EXPECT_EQ(f.view->pageDirection(), c.direction) << c.label;
        EXPECT_EQ(f.view->fitToWindow(), c.fit) << c.label;
        // The first reflect fits the window exactly when asked to.
        EXPECT_EQ(f.host.fitRects.size(), c.fit ? 1u : 0u) << c.label;
        // Loading does its own reflect, so nothing is left pending for the caller.
        EXPECT_EQ(f.view->pendingReflection(), 0u) << c.label;
        // The layers of the mode are there.
        EXPECT_EQ(f.view->continuousLayers().size(), c.mode == 1 ? 3u : 0u) << c.label;
        // Exactly one set of layers exists at a time: one layer for each page in the column, or
        // the spread layers in paged mode.
        EXPECT_EQ(f.view->firstLayer() != nullptr, c.mode == 0) << c.label;
    }
}

TEST_F(ImageFieldViewTest, LoadingAgainResetsTheSettings) {
    ViewFixture f(pagesOf(3), [](QPDF& pdf) {
        pdf.getRoot().replaceKey("/PageLayout", QPDFObjectHandle::newName("/TwoColumnRight"));
    });
    f.load();
    ASSERT_TRUE(f.view->hasCover());
    auto plain = std::make_shared<qm::test::FakeWrapper>(qm::test::buildPdf(pagesOf(2)));
    // The second document has no /PageLayout, so mode, two-page and cover must fall back to their
    // defaults rather than carry over from the first.
    f.view->loadDocument(plain);
    EXPECT_EQ(f.view->layoutMode(), 0);
    EXPECT_FALSE(f.view->twoPage());
    EXPECT_FALSE(f.view->hasCover());
    EXPECT_EQ(f.view->layout()->pages.size(), 2u);
    EXPECT_TRUE(f.view->continuousLayers().empty());
}

TEST_F(ImageFieldViewTest, TwoPageSwitchMovesToTheSpreadStart) {
    // Without a cover the spreads are 0-1, 2-3, 4-5, so page 5 is the second half of its spread:
    // the view moves to 4 and posts it. With a cover, page 0 stands alone and the spreads are 1-2,
    // 3-4, 5-6, so page 5 already starts one and nothing is posted. The second column page is
    // counted from 1, which makes index 5 come out as 6 and index 6 as 7.
    const struct {
        bool cover;
        long long page;
        std::vector<long long> posted;
        unsigned long long second;
    } cases[] = {
        {false, 4, {4}, 6},
        {true, 5, {}, 7},
    };
    for (const auto& c : cases) {
        ViewFixture f(pagesOf(10));
        f.load();
        f.view->setCurrentPage(5);
        // The cover has to be set before the two-page switch, because the switch aligns the page
        // at once, by the spreads that are valid at that moment.
        f.view->setHasCover(c.cover);
        f.view->setTwoPage(true);
        // Checked before reflect: the move and its notification belong to the setter, while the
        // layout follows later.
        EXPECT_EQ(f.view->currentPage(), c.page) << c.cover;
        // The list also shows that setCurrentPage(5) above posted nothing, since 5 is not in it.
        EXPECT_EQ(f.posted, c.posted) << c.cover;
        f.view->reflect();
        EXPECT_EQ(f.posted, c.posted) << "reflect posts no more";
        EXPECT_EQ(f.view->layout()->first.index, static_cast<std::size_t>(c.page));
        EXPECT_EQ(f.view->secondPDFPage(), c.second);
        EXPECT_EQ(f.view->pageLayers().size(), 2u);
    }
}

TEST_F(ImageFieldViewTest, PageChangeIsPostedOncePerRealChange) {
    ViewFixture f(pagesOf(6));
    f.load();
    f.view->setTwoPage(true);
    f.view->reflect();
    // Page 0 already starts a spread, so switching to two pages changes no page and posts nothing.
    ASSERT_TRUE(f.posted.empty());
    // End: the last page is not a spread start.
    f.view->moveToPage(5);
    EXPECT_EQ(f.posted, (std::vector<long long>{4}));
    EXPECT_EQ(f.view->currentPage(), 4);
    EXPECT_TRUE(f.view->isLastPage());
    // Pages 4 and 5 belong to the same spread and both resolve to 4, which is already current, so
    // neither call posts.
    f.view->moveToPage(4);
    f.view->moveToPage(5);
    EXPECT_EQ(f.posted.size(), 1u);
    // Page 1 is the second half of spread 0-1, so the move ends at 0 and that is the number
    // posted.
    f.view->moveToPage(1);
    EXPECT_EQ(f.posted, (std::vector<long long>{4, 0}));
    EXPECT_TRUE(f.view->isFirstPage());
}

TEST_F(ImageFieldViewTest, RequestsAtLayerPixelsWithPriorityAndLinks) {
    // Answers with one fixed link, whose target page 9 is easy to recognise later, and notes which
    // page objects it was asked about.
    struct Delegate : ImageFieldViewDelegate {
        std::shared_ptr<const std::vector<LinkAnnotation>> anntationsForPage(
            const QPDFObjectHandle& page) override {
            asked.push_back(page.getObjGen());
            return std::make_shared<const std::vector<LinkAnnotation>>(
                std::vector<LinkAnnotation>{{RectD{1, 2, 3, 4}, std::nullopt, 9}});
        }
        std::vector<QPDFObjGen> asked;
    };
    ViewFixture f(pagesOf(3, RectD{0, 0, 300, 200}));
    f.load();
    f.host.zoom = 1.5;
    f.view->updateLayer();
    ASSERT_EQ(f.wrapper->requests.size(), 1u);
    // This reference is good only until the next request is added, so it is not used after the
    // second updateLayer.
    const auto& plain = f.wrapper->requests[0];
    EXPECT_EQ(plain.priority, 8);
    const double scale = f.view->firstLayer()->contentsScale;
    // Layer pixels are points times the layer's scale times the magnification: 300 by 200 at zoom
    // 1.5 gives 450 by 300, or 900 by 600 with a scale of 2. The box stays in page points.
    EXPECT_EQ(plain.size, (SizeD{300 * scale * 1.5, 200 * scale * 1.5}));
    EXPECT_EQ(plain.box, (RectD{0, 0, 300, 200}));
    // With no delegate set, the request carries no annotation list at all, not an empty one.
    EXPECT_EQ(plain.annotations, nullptr);

    auto delegate = std::make_shared<Delegate>();
    f.view->setDelegate(delegate);
    f.view->moveToPage(2);
    f.view->updateLayer();
    ASSERT_EQ(f.wrapper->requests.back().index, 2);
    ASSERT_EQ(delegate->asked.size(), 1u);
    // The request index counts from 0 and pageAt from 1, so index 2 is the page returned by
    // pageAt(3).
    EXPECT_EQ(delegate->asked[0], f.wrapper->pageAt(3).getObjGen());
    ASSERT_NE(f.wrapper->requests.back().annotations, nullptr);
    EXPECT_EQ(f.wrapper->requests.back().annotations->at(0).page, 9);
}

TEST_F(ImageFieldViewTest, OnlyVisiblePagesAreRequestedAndScrolledOutOnesCancelled) {
    ViewFixture f(pagesOf(10));
    f.load();
    f.host.zoom = 2;
    f.view->setLayoutMode(ImageFieldLayoutModeContinuous);
    f.view->reflect();
    // Scrolled to page 0's top: pages 0 and 1 are in a 1000-point-high area.
    EXPECT_EQ(f.view->visibleRange(), (PageRange{0, 2}));
    f.view->updateLayer();
    EXPECT_EQ(keysOf(f.view->renderingRequests()), (std::set<long long>{0, 1}));
    ASSERT_EQ(f.wrapper->requests.size(), 2u);
    // Page 0 gets its image while page 1 stays open, so the scroll below meets one finished and
    // one unfinished page.
    f.deliver(f.wrapper->requestsFor(0).at(0), solidImage(Qt::red));
    ASSERT_FALSE(f.view->continuousLayers()[0]->contents.isNull());

    f.host.visible.origin.y = 5000;
    // The fake host does not report its own scrolling, so the test has to tell the view.
    f.view->visibleRectDidChange();
    // With 16-point margins a row is 816 points, so page 6 covers 4912 to 5712 and page 7 starts
    // at 5728. The area from 5000 to 6000 touches just these two.
    EXPECT_EQ(f.view->visibleRange(), (PageRange{6, 2}));
    const auto& pending = f.wrapper->requests[f.wrapper->requestsFor(1).at(0)];
    EXPECT_TRUE(pending.operation->isCancelled());
    // Page 0 had already been delivered, so there was nothing left to cancel; only its image is
    // dropped.
    EXPECT_FALSE(f.wrapper->requests[f.wrapper->requestsFor(0).at(0)].operation->isCancelled());
    EXPECT_TRUE(f.view->renderingRequests().empty());
    EXPECT_TRUE(f.view->showingPages().empty());
    EXPECT_TRUE(f.view->continuousLayers()[0]->contents.isNull());

    f.view->updateLayer();
    EXPECT_EQ(keysOf(f.view->renderingRequests()), (std::set<long long>{6, 7}));
    // The cancelled page's image was already on its way: it lands nowhere.
    f.deliver(f.wrapper->requestsFor(1).at(0), solidImage(Qt::red));
    EXPECT_TRUE(f.view->continuousLayers()[1]->contents.isNull());
    EXPECT_FALSE(f.view->showingPages().contains(1));
    // A second pass asks for nothing new.
    const std::size_t before = f.wrapper->requests.size();
    // Pages 6 and 7 are still being drawn. A page with an open request is not asked for again, so
    // updateLayer can be repeated freely.
    f.view->updateLayer();
    EXPECT_EQ(f.wrapper->requests.size(), before);
}

TEST_F(ImageFieldViewTest, StaleImagesChangeNothing) {
    // Each row outdates the first request in a different way. After that the old image must touch
    // neither the layer nor the two page maps, and the newer request must still be served.
    const struct {
        const char* label;
        // Makes the first request stale; returns the layer the stale image must not reach.
        std::function<std::shared_ptr<PageLayer>(ViewFixture&)> outdate;
    } cases[] = {
        {"another spread shown",
         [](ViewFixture& f) {
             // In the paged view the stale image belongs to page 0, but the first layer now stands
             // for page 1.
             f.view->moveToPage(1);
             f.view->updateLayer();
             return f.view->firstLayer();
         }},
        {"superseded by a forced update",
         [](ViewFixture& f) {
             // Here the page index is the same for both requests, so the index alone cannot tell
             // the old image from the new one.
             f.view->setNeedsForceUpdate(true);
             f.view->updateLayer();
             return f.view->firstLayer();
         }},
        {"layout mode changed",
         [](ViewFixture& f) {
             f.view->setLayoutMode(ImageFieldLayoutModeContinuous);
             f.view->reflect();
             f.view->updateLayer();
             return f.view->continuousLayers().at(0);
         }},
    };
    for (const auto& c : cases) {
        ViewFixture f(pagesOf(4));
        f.load();
        f.view->updateLayer();
        ASSERT_EQ(f.wrapper->requests.size(), 1u);
        const auto stale = f.wrapper->requests[0].handle;
        const auto layer = c.outdate(f);
        // Guards the rest of the case: without a newer request, the last index below would be the
        // stale one.
        ASSERT_GT(f.wrapper->requests.size(), 1u) << c.label;
        EXPECT_TRUE(f.wrapper->requests[0].operation->isCancelled()) << c.label;
        // A copy of the map, so that the comparison after the late delivery shows whether an entry
        // was lost or replaced.
        const auto rendering = f.view->renderingRequests();

        f.deliver(0, solidImage(Qt::red));
        EXPECT_TRUE(layer->contents.isNull()) << c.label;
        EXPECT_TRUE(f.view->showingPages().empty()) << c.label;
        EXPECT_EQ(f.view->renderingRequests(), rendering) << c.label;

        // The current request still lands.
        const std::size_t current = f.wrapper->requests.size() - 1;
        const long long page = f.wrapper->requests[current].index;
        f.deliver(current, solidImage(Qt::blue));
        const auto shown = f.view->showingPages();
        ASSERT_TRUE(shown.contains(page)) << c.label;
        // The view must hold the handle of the request that delivered, not just any handle for
        // that page.
        EXPECT_EQ(shown.at(page).get(), f.wrapper->requests[current].handle.lock().get());
        EXPECT_NE(shown.at(page).get(), stale.lock().get());
    }
}

TEST_F(ImageFieldViewTest, RequestWithoutImageIsForgottenAndRetried) {
    ViewFixture f(pagesOf(2));
    f.load();
    f.view->updateLayer();
    // A null image stands for a request that ended without a result. The page leaves
    // renderingRequests without entering showingPages, which is what lets the next updateLayer ask
    // again.
    f.deliver(0, QImage());
    EXPECT_TRUE(f.view->renderingRequests().empty());
    EXPECT_TRUE(f.view->showingPages().empty());
    EXPECT_TRUE(f.view->firstLayer()->contents.isNull());
    f.view->updateLayer();
    EXPECT_EQ(f.wrapper->requestsFor(0).size(), 2u);

    // With an image shown, a forced request that yields none keeps the old image.
    f.deliver(1, solidImage(Qt::red));
    f.view->setNeedsForceUpdate(true);
    f.view->updateLayer();
    // Request 2 is the forced one. Its failure closes the request but leaves page 0 in
    // showingPages with the red image, so the screen does not go blank.
    f.deliver(2, QImage());
    EXPECT_FALSE(f.view->firstLayer()->contents.isNull());
    EXPECT_TRUE(f.view->showingPages().contains(0));
    EXPECT_TRUE(f.view->renderingRequests().empty());
}

TEST_F(ImageFieldViewTest, CurrentPageOutsideTheDocumentRequestsNothing) {
    ViewFixture f(pagesOf(3));
    f.load();
    // setCurrentPage takes a page past the end as it is. The forced update then makes sure that
    // the page range, and not an image already shown, is what holds the request back.
    f.view->setCurrentPage(7);
    f.view->setNeedsForceUpdate(true);
    f.view->updateLayer();
    EXPECT_TRUE(f.wrapper->requests.empty());
    // Moving to a real page is enough to recover; the single request shows that nothing was queued
    // for page 7.
    f.view->moveToPage(2);
    f.view->updateLayer();
    ASSERT_EQ(f.wrapper->requests.size(), 1u);
    EXPECT_EQ(f.wrapper->requests[0].index, 2);
}

TEST_F(ImageFieldViewTest, ForcedUpdateKeepsOldImageUntilTheNewOneArrives) {
    ViewFixture f(pagesOf(3));
    f.load();
    f.view->setTwoPage(true);
    f.view->reflect();
    f.view->updateLayer();
    ASSERT_EQ(f.wrapper->requests.size(), 2u);
    f.deliver(0, solidImage(Qt::red));
    f.deliver(1, solidImage(Qt::green));
    // Both pages are shown, so an ordinary pass has nothing to ask for.
    f.view->updateLayer();
    EXPECT_EQ(f.wrapper->requests.size(), 2u);
    f.view->setNeedsForceUpdate(true);
    f.view->updateLayer();
    ASSERT_EQ(f.wrapper->requests.size(), 4u);
    // One pass uses up the flag; otherwise every later pass would request both pages again.
    EXPECT_FALSE(f.view->needsForceUpdate());
    EXPECT_EQ(f.view->firstLayer()->contents.pixelColor(0, 0), QColor(Qt::red));
    // Only the first page's new image arrives. The second layer keeps its green one, so the layers
    // are replaced one by one and not as a spread.
    f.deliver(2, solidImage(Qt::blue));
    EXPECT_EQ(f.view->firstLayer()->contents.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(f.view->secondLayer()->contents.pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(ImageFieldViewTest, PagedLayersFollowSpreadAndRotation) {
    std::vector<qm::test::TestPage> pages = pagesOf(3);
    pages[0].rotate = 90;
    ViewFixture f(pages);
    f.load();
    const auto& first = *f.view->firstLayer();
    // The layer keeps the unrotated 600 by 800 page as its bounds and is placed by its centre. The
    // turned page fills an 800 by 600 field, whose centre is (400, 300), and the transform alone
    // does the turning.
    EXPECT_EQ(first.bounds, (RectD{0, 0, 600, 800}));
    EXPECT_EQ(first.position, (qm::PointD{400, 300}));
    EXPECT_EQ(first.transform, pdf::rotation_transform(f.view->layout()->first));
    EXPECT_FALSE(first.transform.isIdentity());
    EXPECT_EQ(f.host.documentSize, (SizeD{800, 600}));
    EXPECT_TRUE(first.opaque);
    EXPECT_EQ(first.backgroundColor, QColor(Qt::white));
    // The keys are page numbers counted from 1, unlike the indices used by moveToPage.
    EXPECT_EQ(f.view->pageRotations(), (std::map<long long, int>{{1, 90}, {2, 0}, {3, 0}}));

    f.view->setTwoPage(true);
    f.view->reflect();
    EXPECT_EQ(f.view->pageLayers().size(), 2u);
    // Three pages make the spreads 0-1 and 2 alone. On the last one the second layer must go and
    // secondPDFPage falls back to 0; moving to page 0 brings both back.
    f.view->moveToPage(2);
    EXPECT_EQ(f.view->pageLayers().size(), 1u);
    EXPECT_EQ(f.view->secondPDFPage(), 0u);
    f.view->moveToPage(0);
    EXPECT_EQ(f.view->pageLayers().size(), 2u);
    EXPECT_EQ(f.view->secondPDFPage(), 2u);
}

TEST_F(ImageFieldViewTest, QuarterTurnsOfTheCurrentPageOnlyInSinglePageLayouts) {
    ViewFixture f(pagesOf(3));
    f.load();
    const int passes = f.host.layoutPasses;
    // Four right turns come back to the start; a left turn undoes a right one.
    const int expected[] = {90, 180, 270, 0};
    for (const int degrees : expected) {
        // Page 0 is current, which is page number 1 in the rotation map. Angles wrap, so the
        // fourth turn gives 0 and not 360.
        f.view->turnRight();
        EXPECT_EQ(f.view->pageRotations().at(1), degrees);
    }
    // From 0 a left turn wraps to 270 rather than going to -90.
    f.view->turnLeft();
    EXPECT_EQ(f.view->pageRotations().at(1), 270);
    // Applied at once: the layer turns and the field swaps its sides.
    EXPECT_EQ(f.view->firstLayer()->transform, pdf::rotation_transform(f.view->layout()->first));
    EXPECT_EQ(f.host.documentSize, (SizeD{800, 600}));
    EXPECT_GT(f.host.layoutPasses, passes);
    // Unlike the setters, a turn does its own layout and leaves no bit for a later reflect.
    EXPECT_EQ(f.view->pendingReflection(), 0u);
    // Other pages keep their rotation.
    EXPECT_EQ(f.view->pageRotations().at(2), 0);

    f.view->setTwoPage(true);
    f.view->reflect();
    // With two pages shown the turn does nothing: page 1 keeps its 270 and the other page of the
    // spread stays at 0.
    f.view->turnRight();
    EXPECT_EQ(f.view->pageRotations(), (std::map<long long, int>{{1, 270}, {2, 0}, {3, 0}}));
}

TEST_F(ImageFieldViewTest, SelectionLayersFollowShownPages) {
    ViewFixture f(pagesOf(4));
    f.load();
    f.view->setLayoutMode(ImageFieldLayoutModeContinuous);
    f.view->reflect();
    QPainterPath path;
    path.addRect(10, 20, 30, 40);
    f.view->setSelectionPath(path, 1);
    f.view->reflect();
    // The path is stored, but page 1 has no image yet, so there is no layer to hold the selection.
    // It appears when the image is delivered.
    EXPECT_EQ(f.view->selectionLayerAt(1), nullptr);
    f.view->updateLayer();
    f.deliver(f.wrapper->requestsFor(1).at(0), solidImage(Qt::white));
    // Holding the shared pointer keeps the object alive, so its address can still be looked up
    // after the view has removed it.
    const auto selection = f.view->selectionLayerAt(1);
    ASSERT_NE(selection, nullptr);
    const auto& layer = *f.view->continuousLayers()[1];
    EXPECT_TRUE(layer.hasSublayer(selection.get()));
    EXPECT_EQ(selection->path, path);
    EXPECT_EQ(selection->frame, layer.bounds);
    EXPECT_TRUE(selection->geometryFlipped);
    EXPECT_EQ(selection->fillColor, QColor::fromCmykF(1.0f, 0.3f, 0.0f, 0.3f, 0.3f));

    f.view->setSelectionPath(std::nullopt, 1);
    // Clearing a path only marks the selection bit; the layer stays in place until reflect.
    EXPECT_TRUE(layer.hasSublayer(selection.get()));
    f.view->reflect();
    EXPECT_FALSE(layer.hasSublayer(selection.get()));
    EXPECT_EQ(f.view->selectionLayerAt(1), nullptr);

    f.view->setSelectionPath(path, 1);
    // Page 1 is already shown this time, so reflect adds the selection layer at once, with no new
    // image needed.
    f.view->reflect();
    ASSERT_NE(f.view->selectionLayerAt(1), nullptr);
    // Takes effect immediately, with no reflect, and must detach the layer from the page as well
    // as forget it.
    f.view->clearAllSelection();
    EXPECT_EQ(f.view->selectionLayerAt(1), nullptr);
    EXPECT_TRUE(layer.sublayers().empty());
}

}  // namespace
