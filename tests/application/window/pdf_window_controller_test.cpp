/*
 * Drives whole PDF windows over documents built in memory or in temporary files, and checks
 * loading, zoom, links, outline, history, menus, search and closing. Drawing, analysis and link
 * reading run on other threads, and what they hand to the main thread waits in a manual executor
 * until a test runs it. That gap lets a test look at the state after work has finished but before
 * its result is delivered. Helper providers block, count or slow reads to hold such moments open.
 * The controller counts pages from 1 and the page view from 0, so most comparisons between them
 * shift by one.
 */
#include "application/window/pdf_window_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "application/document/normal_pdf_document.h"
#include "application/isolated_settings.h"
#include "application/preferences/preferences.h"
#include "application/temp_directory.h"
#include "display/active_page_handler.h"
#include "display/link_hit_test.h"
#include "display/pdf_drawing_operation.h"
#include "display/qm_pdf_document_wrapper.h"
#include "platform/data_provider.h"
#include "support/gated_provider.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"
#include "support/raw_pdf_writer.h"

namespace {

using Objects = std::map<int, std::string>;

// The parent is fixed as object 2, so a document using this has to put its page tree there.
// `extra` goes inside the page dictionary, which is how links are attached.
std::string pageObject(const std::string& extra = {}) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] " + extra + " >>";
}

// Two pages: page 1 links to an address and to page 2; page 2 has no links. `catalogExtra`
// goes into the catalog.
std::string linkedPdf(const std::string& catalogExtra = {}) {
    // The object numbers are part of the contract: page 1 is object 3, which the held-reader test
    // asks for by number, and page 2 is object 4, the target of the second link.
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>";
    o[3] = pageObject("/Annots [10 0 R 11 0 R]");
    o[4] = pageObject();
    // A /Rect holds two corners, so [10 20 110 70] is read back as origin (10, 20) and size 100 ×
    // 50.
    o[10] =
        "<< /Type /Annot /Subtype /Link /Rect [10 20 110 70] "
        "/A << /S /URI /URI (https://example.com/a) >> >>";
    o[11] = "<< /Type /Annot /Subtype /Link /Rect [120 10 190 40] /Dest [4 0 R /Fit] >>";
    o[20] = "<< /Title (Linked Title) >>";
    // Without the /Info reference in the trailer the title in object 20 would not be found, and
    // the outline root would be named after the file instead.
    return qm::test::writeRawPdf(o, "/Root 1 0 R /Info 20 0 R");
}

// The cell of word `i` on the dense page below, in PDF space.
qm::RectD denseCell(int i, int columns, int rows) {
    // PDF space grows upwards, so a row's lower edge is measured down from 800. With 40 columns
    // and 60 rows a cell is 15 × 13.33; word 1234 is in column 34, row 30, and its cell starts at
    // (510, 386.67), which is 800 less 31 row heights.
    const double w = 600.0 / columns;
    const double h = 800.0 / rows;
    return {(i % columns) * w, 800.0 - (i / columns + 1) * h, w, h};
}

// One 600 × 800 page of `columns` × `rows` words "wN", each under a link of its own to
// "https://example.com/pN" (N from 0, row by row from the top).
std::string denseLinkedPdf(int columns, int rows) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    o[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    std::string content = "BT /F1 4 Tf\n";
    std::string annots;
    const double w = 600.0 / columns;
    const double h = 800.0 / rows;
    for (int i = 0; i < columns * rows; ++i) {
        const qm::RectD cell = denseCell(i, columns, rows);
        // Tm sets an absolute position, so no word depends on the width of the one before. The
        // small offset of (1, 2) keeps the word inside its cell: at 4 points even five characters
        // fit into a width of 15.
        content += "1 0 0 1 " + std::to_string(cell.origin.x + 1) + " " +
                   std::to_string(cell.origin.y + 2) + " Tm (w" + std::to_string(i) + ") Tj\n";
        // Annotations are numbered from 10, clear of the fixed objects 1 to 5.
        const int number = 10 + i;
        const std::string rect =
            std::to_string(cell.origin.x) + " " + std::to_string(cell.origin.y) + " " +
            std::to_string(cell.origin.x + w) + " " + std::to_string(cell.origin.y + h);
        // /QuadPoints takes eight numbers for a quadrilateral. Writing the four numbers of the
        // rectangle twice gives opposite corners twice over, whose bounds are the cell itself.
        o[number] = "<< /Type /Annot /Subtype /Link /Rect [" + rect + "] /QuadPoints [" + rect +
                    " " + rect + "] /BS << /W 0 >> /A << /S /URI /URI (https://example.com/p" +
                    std::to_string(i) + ") >> >>";
        annots += std::to_string(number) + " 0 R ";
    }
    content += "ET";
    // Written after the loop because /Length must be the size of the finished content. The line
    // break before "endstream" is not counted in it.
    o[4] =
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    o[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> /Annots [" +
        annots + "] >>";
    return qm::test::writeRawPdf(o, "/Root 1 0 R");
}

// Shared ground for the window tests: one application, one notification centre and one manual
// executor. The controllers get a plain pointer to the centre, so they must not outlive it; as
// locals of a test body they are destroyed before the fixture's members.
class PDFWindowControllerTest : public ::testing::Test {
  protected:
    std::unique_ptr<PDFWindowController> open(const std::string& bytes,
                                              std::function<void()> onClose = {}) {
        return open(qm::test::memoryProvider(bytes), std::move(onClose));
    }
    // Opens a window as a document would, but off screen and with the fixture's executor and
    // centre. The file name is in place before the provider arrives, as it titles the outline root
    // of a document that has no title. `onClose` may be empty.
    std::unique_ptr<PDFWindowController> open(std::shared_ptr<const qm::DataProvider> provider,
                                              std::function<void()> onClose = {}) {
        auto controller = std::make_unique<PDFWindowController>(
            std::move(onClose), PDFWindowController::Environment{executor_, &center_});
        controller->window().setAttribute(Qt::WA_DontShowOnScreen);
        controller->setOriginalFile(OriginalFile("/docs/sample file.pdf", QStringLiteral("PDF")));
        controller->setPDFDataProvider(std::move(provider));
        return controller;
    }

    // Runs the main thread's work until `done` holds: destinations and links are read on a
    // thread of their own.
    bool settle(const std::function<bool()>& done) {
        // Qt events are processed between the checks, but the executor's work has to be run by
        // hand, so it is run first on each turn and `done` sees what it delivered. After ten
        // seconds without success the result is false, which is why callers wrap this in an
        // assertion.
        return QTest::qWaitFor(
            [&] {
                executor_->runPending();
                return done();
            },
            10000);
    }
    // The links of page `number` (1-based) once read; null when none arrive.
    LinkReader::Links linksOf(PDFWindowController& controller, long long number) {
        LinkReader::Links links;
        // The links are asked for again on each turn, since an early request can come back null
        // while the page is still being read. The result of the wait is dropped on purpose: a null
        // return already tells the caller that it timed out. `pageAt` counts from 1.
        settle([&] {
            links = controller.anntationsForPage(controller.documentWrapper()->pageAt(number));
            return links != nullptr;
        });
        return links;
    }

    // Moves the page view to `page` (0-based), which announces the change.
    static void moveTo(PDFWindowController& controller, long long page) {
        // The controller has followed by the time this returns: the tests compare its page and
        // history right afterwards, without running events or the executor.
        controller.imageFieldView()->updateCurrentPage(page);
    }

    // Comes first among the members, so the application exists before the others are built and
    // before a test makes a widget.
    QApplication& app_ = qm::test::ensureApplication();
    qm::test::IsolatedSettings settings_;
    // Tests also post to this centre themselves, naming a view or controller as the sender, to
    // imitate an announcement without going through the user interface.
    qm::NotificationCenter center_;
    // Work meant for the main thread collects here and runs when a test calls `runPending`.
    // `waitForPending` waits for such work to arrive without running it, so a test can stop
    // between a finished image and its delivery.
    std::shared_ptr<qm::ManualExecutor> executor_ = std::make_shared<qm::ManualExecutor>();
};

TEST_F(PDFWindowControllerTest, OpeningADocumentLoadsItIntoThePageView) {
    struct Case {
        int pages;
        int gap;
    };
    for (const Case c : {Case{1, 0}, Case{4, 17}, Case{7, 100}}) {
        SCOPED_TRACE(c.pages);
        // Has to be set before the document is opened: a window takes the gap when it is set up
        // and keeps it until its preferences are reloaded.
        Preferences::setGapBetweenPage(c.gap);
        const qm::test::TempDirectory files;
        const std::string path = files.write("pages.pdf", qm::test::buildBlankPdf(c.pages));
        NormalPDFDocument document;
        // A successful read gives a result that tests false, hence the inverted assertion.
        ASSERT_FALSE(document.readFromPath(path));
        document.makeWindowControllers({});
        PDFWindowController* const controller = document.windowController();
        ASSERT_NE(controller, nullptr);
        const ImageFieldView* const view = controller->imageFieldView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->layout(), nullptr);
        EXPECT_EQ(view->layout()->pages.size(), static_cast<std::size_t>(c.pages));
        EXPECT_EQ(view->gap(), c.gap);
        ASSERT_NE(view->pdfWrapper(), nullptr);
        // The view and the controller share one wrapper, and that wrapper reads through the
        // document's own provider, so the three work on the same bytes.
        EXPECT_EQ(view->pdfWrapper(), controller->documentWrapper());
        EXPECT_EQ(view->pdfWrapper()->provider(), document.pdfDataProvider());
        EXPECT_EQ(controller->currentPage(), 1u);
        EXPECT_EQ(controller->showingPage(), 1u);
        EXPECT_EQ(controller->window().windowTitle(), QStringLiteral("pages.pdf"));
        // The page view sits in the window's scroll view, inside the root split view.
        ASSERT_NE(controller->rootSplitView(), nullptr);
        EXPECT_EQ(controller->rootSplitView()->widget(0), controller->scrollView());
        EXPECT_EQ(controller->scrollView()->documentView(), view);
    }
}

TEST_F(PDFWindowControllerTest, PreferenceChangesReachTheGap) {
    Preferences::setGapBetweenPage(3);
    const auto controller = open(qm::test::buildBlankPdf(3));
    EXPECT_EQ(controller->imageFieldView()->gap(), 3);
    Preferences::setGapBetweenPage(42);
    // Storing a preference does not touch an open window: the gap stays 3 although 42 is stored,
    // until `reloadPreferences` takes it over.
    EXPECT_EQ(controller->imageFieldView()->gap(), 3);
    controller->reloadPreferences();
    EXPECT_EQ(controller->imageFieldView()->gap(), 42);
}

TEST_F(PDFWindowControllerTest, InitialZoomFollowsFitWindowThenThePreference) {
    struct Case {
        const char* name;
        bool fitWindow;
        int zoomKind;
        int ratio;
        bool expectFit;
    };
    // Kind 1 asks for a fit and kind 0 for the ratio, a percentage: 250 means a magnification of
    // 2.5. A true /FitWindow in the document overrides both, while a false one does not forbid a
    // fit but leaves the choice to the preference.
    const Case cases[] = {
        {"FitWindow wins over a ratio", true, 0, 250, true},
        {"fit preference", false, 1, 250, true},
        {"ratio preference", false, 0, 250, false},
        {"FitWindow false reads the preference", false, 0, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::setInitialZoomKind(c.zoomKind);
        Preferences::setInitialZoomRatio(c.ratio);
        const auto controller =
            open(linkedPdf(c.fitWindow ? "/ViewerPreferences << /FitWindow true >>"
                                       : "/ViewerPreferences << /FitWindow false >>"));
        const qm::MagnifyingScrollView* const scroll = controller->scrollView();
        const ImageFieldInteraction* const interaction = controller->interaction();
        // The window is laid out before it is shown, so a fit sees the real viewport: the
        // window less its side bar, menu bar and toolbar.
        ASSERT_GT(scroll->clipFrameSize().width,
                  controller->window().width() - controller->sideContainerView()->width() - 40);
        ASSERT_GT(scroll->clipFrameSize().height, controller->window().height() - 120);
        if (c.expectFit) {
            // The expected fit is computed from the laid-out window rather than written down, as
            // it depends on the size the window gets on the platform.
            const double fit = interaction->calculateScrollViewMagnificationToFit();
            ASSERT_GT(fit, 0);
            EXPECT_NEAR(controller->targetMagnification(), fit, 1e-9);
            EXPECT_NEAR(scroll->magnification(), fit, 1e-9);
            // Guards the case itself: if the fit happened to equal the preferred ratio, the checks
            // above could not tell which of the two had been applied.
            EXPECT_NE(controller->targetMagnification(), c.ratio / 100.0);
        } else {
            const double expected = c.ratio / 100.0;
            EXPECT_EQ(controller->targetMagnification(), expected);
            // The zoom is animated: it reaches the ratio later.
            EXPECT_NE(scroll->magnification(), expected);
            // Waiting processes Qt events, which the animation needs in order to advance. The
            // target was set at once and must still be the same when the animation has ended.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return std::abs(scroll->magnification() - expected) < 1e-9; }, 3000));
            EXPECT_EQ(controller->targetMagnification(), expected);
        }
    }
}

// Zoomed in at the preferred ratio, a document still opens at its start: the top of the first
// page, and in a continuous layout the margin above it.
TEST_F(PDFWindowControllerTest, InitialZoomAtARatioOpensAtTheStart) {
    Preferences::setInitialZoomKind(0);
    Preferences::setInitialZoomRatio(250);
    for (const char* layout : {"/PageLayout /SinglePage", "/PageLayout /OneColumn"}) {
        SCOPED_TRACE(layout);
        qm::test::TestPage page;
        page.mediaBox = {0, 0, 600, 800};
        const auto controller = open(qm::test::buildPdf({page, page}, [layout](QPDF& pdf) {
            // The loop's strings double as trace text. Cutting the 12 characters of "/PageLayout "
            // leaves the bare name, such as "/OneColumn", that the catalog entry needs.
            const std::string name = std::string(layout).substr(std::string("/PageLayout ").size());
            pdf.getRoot().replaceKey("/PageLayout", QPDFObjectHandle::newName(name));
        }));
        const qm::MagnifyingScrollView* const scroll = controller->scrollView();
        // The position is compared after the animation has reached 2.5, since the visible
        // rectangle still changes while the zoom is running.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return std::abs(scroll->magnification() - 2.5) < 1e-9; }, 3000));
        const ImageFieldView* const view = controller->imageFieldView();
        const qm::RectD visible = view->host()->visibleRect();
        // Without a view taller than its visible part, a top edge of 0 would hold whatever the
        // zoom had done to the scroll position.
        ASSERT_LT(visible.height(), view->frameSize().height);
        EXPECT_DOUBLE_EQ(visible.minY(), 0);
        EXPECT_EQ(view->currentPage(), 0);
    }
}

TEST_F(PDFWindowControllerTest, LinksFromTheDocumentTravelWithThePageRequests) {
    const auto controller = open(linkedPdf());
    ImageFieldView* const view = controller->imageFieldView();
    // Brings the requests for the visible pages up to date. They are keyed by 0-based page, so the
    // first page is found under 0.
    view->updateLayer();
    const auto first = view->renderingRequests().find(0);
    ASSERT_NE(first, view->renderingRequests().end());
    // The request made before the links were read takes them when they arrive.
    const std::shared_ptr<ActivePageHandler> handle = first->second;
    ASSERT_TRUE(settle([&] { return handle->annots != nullptr; }));
    // A link to an address carries a URI and one to a place in the document carries a page,
    // counted from 1: the destination naming object 4 becomes page 2.
    const std::vector<LinkAnnotation>& links = *handle->annots;
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].URI, std::optional<std::string>("https://example.com/a"));
    EXPECT_EQ(links[0].rect, (qm::RectD{10, 20, 100, 50}));
    EXPECT_EQ(links[1].URI, std::nullopt);
    EXPECT_EQ(links[1].page, 2);

    // A page without links asks and gets none.
    controller->interaction()->showPage(1);
    view->updateLayer();
    const auto second = view->renderingRequests().find(1);
    ASSERT_NE(second, view->renderingRequests().end());
    const std::shared_ptr<ActivePageHandler> secondHandle = second->second;
    // There is no signal for an answer that never comes, so the reader gets a fixed time and
    // anything it queued is then delivered. The handler must still have no links.
    QTest::qWait(200);
    executor_->runPending();
    EXPECT_EQ(secondHandle->annots, nullptr);
}

TEST_F(PDFWindowControllerTest, OutlineRootComesFromTheBuilderOrStandsInForIt) {
    struct Case {
        const char* name;
        std::string catalogExtra;
        bool builderRoot;
        std::string title;
    };
    // In both cases the window shows a root with the document's title. What differs is whose it
    // is: with no outline the builder still makes a root and the window adopts it, while after a
    // malformed name tree the window keeps its own.
    const Case cases[] = {
        {"no outline", "", true, "Linked Title"},
        // The named-destination tree is malformed: the outline phase never runs.
        {"broken name tree", "/Names << /Dests << >> >>", false, "Linked Title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto controller = open(linkedPdf(c.catalogExtra));
        ASSERT_TRUE(settle([&] { return controller->destinationBuilder() != nullptr; }));
        ASSERT_NE(controller->outlineRoot(), nullptr);
        // Compares the two pointers and not their contents, since title and count are the same in
        // both cases.
        EXPECT_EQ(controller->destinationBuilder()->root() == controller->outlineRoot(),
                  c.builderRoot);
        EXPECT_EQ(controller->outlineRoot()->title(), c.title);
        EXPECT_EQ(controller->outlineRoot()->count(), 0u);
        // The side bar lists the very object the controller holds, not a copy, so replacing the
        // root has to reach both.
        const auto& items = controller->tableOfContentViewController()->items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0], controller->outlineRoot());
        // Links read by the page phase still resolve.
        const auto links = linksOf(*controller, 1);
        ASSERT_NE(links, nullptr);
        ASSERT_EQ(links->size(), 2u);
        EXPECT_EQ((*links)[1].page, 2);
    }

    // Without a title in the document, the file's name titles the root.
    const auto untitled = open(qm::test::buildBlankPdf(1));
    // Read straight after opening, without settling: the window has a titled root before the
    // destinations have been read.
    EXPECT_EQ(untitled->outlineRoot()->title(), "sample file.pdf");
}

// A document read from a file hands its window what it has read: the page view (with the
// catalog's display settings) and the first page's request are there when the window is made,
// the outline and the links follow.
TEST_F(PDFWindowControllerTest, ADocumentFromAFileIsSetUpWithItsLinksAndOutline) {
    const qm::test::TempDirectory files;
    // Each catalog entry sets one thing checked below: /TwoColumnLeft gives a continuous layout
    // with two pages side by side, /R2L the page direction, and /FitWindow the fit.
    const std::string path = files.write(
        "linked.pdf", linkedPdf("/PageLayout /TwoColumnLeft /ViewerPreferences << /FitWindow true "
                                "/Direction /R2L >>"));
    NormalPDFDocument document;
    ASSERT_FALSE(document.readFromPath(path));
    document.makeWindowControllers({});
    PDFWindowController* const controller = document.windowController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->documentWrapper(), nullptr);
    EXPECT_EQ(controller->documentWrapper()->pages(), 2);
    EXPECT_EQ(controller->documentWrapper()->provider(), document.pdfDataProvider());
    const ImageFieldView* const view = controller->imageFieldView();
    EXPECT_EQ(view->layoutMode(), ImageFieldLayoutModeContinuous);
    EXPECT_TRUE(view->twoPage());
    EXPECT_TRUE(view->fitToWindow());
    EXPECT_EQ(view->pageDirection(), ImageFieldPageDirectionRightToLeft);
    // No call to `updateLayer` comes first here: setting up the window has already requested the
    // first page.
    const auto& requests = controller->imageFieldView()->renderingRequests();
    const auto first = requests.find(0);
    ASSERT_NE(first, requests.end());
    // Keeps the handler alive on its own, so the arrival of its links can be watched whatever
    // happens to the entry in the map.
    const std::shared_ptr<ActivePageHandler> handle = first->second;
    ASSERT_TRUE(settle([&] { return controller->destinationBuilder() != nullptr; }));
    ASSERT_NE(controller->outlineRoot(), nullptr);
    EXPECT_EQ(controller->outlineRoot()->title(), "Linked Title");
    const auto& items = controller->tableOfContentViewController()->items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], controller->outlineRoot());
    ASSERT_TRUE(settle([&] { return handle->annots != nullptr; }));
    ASSERT_EQ(handle->annots->size(), 2u);
    EXPECT_EQ((*handle->annots)[0].URI, "https://example.com/a");
    EXPECT_EQ((*handle->annots)[1].page, 2);
}

// The window is set up while another thread reads the destinations and links: it does not wait
// for them, takes them when they arrive, and may close meanwhile.
// A file declaring many pages: the window is made before its page list has been read, takes the
// pages and the links once read, and may close before that.
TEST_F(PDFWindowControllerTest, ALongDocumentFromAFileArrivesInItsWindowOrMayCloseFirst) {
    constexpr int kPages = 6000;
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string kids;
    for (int i = 0; i < kPages; ++i) {
        const int number = 10 + i;
        // One page in 6000 carries a link, which keeps the file simple while the page list stays
        // long.
        o[number] = pageObject(i == 0 ? "/Annots [5 0 R]" : "");
        kids += std::to_string(number) + " 0 R ";
    }
    o[2] = "<< /Type /Pages /Count " + std::to_string(kPages) + " /Kids [" + kids + "] >>";
    // Points at the last page, object 10 + 6000 - 1 = 6009. Turning that object into page number
    // 6000 takes a page list read to its end, so the link also shows that the whole list arrived.
    o[5] = "<< /Type /Annot /Subtype /Link /Rect [10 20 110 70] /Dest [" +
           std::to_string(10 + kPages - 1) + " 0 R /Fit] >>";
    const qm::test::TempDirectory files;
    const std::string path = files.write("long.pdf", qm::test::writeRawPdf(o, "/Root 1 0 R"));

    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed at once" : "kept open");
        auto document = std::make_unique<NormalPDFDocument>();
        ASSERT_FALSE(document->readFromPath(path));
        document->makeWindowControllers({});
        PDFWindowController* const controller = document->windowController();
        ASSERT_NE(controller, nullptr);
        controller->window().setAttribute(Qt::WA_DontShowOnScreen);
        // Shown before the pages are known to be there, so the window has to cope with having no
        // wrapper yet.
        controller->showWindow();
        // Without its pages the window has no document yet.
        EXPECT_EQ(document->isWaitingForPages(), controller->documentWrapper() == nullptr);
        if (close) {
            // A weak pointer watches the provider without keeping it alive, so it expires once the
            // last reader has let go.
            const std::weak_ptr<const qm::DataProvider> provider = document->pdfDataProvider();
            // The window closes first, pending events are handled, and then the document that owns
            // the controller goes. `controller` dangles after the reset, so this branch must not
            // use it again.
            controller->window().close();
            QCoreApplication::processEvents();
            document.reset();
            // The readers finish on their own and let go of the file.
            EXPECT_TRUE(QTest::qWaitFor([&] { return provider.expired(); }, 20000));
            continue;
        }
        // Whether the pages were there at once or come later depends on the machine. Both ways end
        // here, with the wrapper set and the document no longer waiting.
        ASSERT_TRUE(settle([&] { return controller->documentWrapper() != nullptr; }));
        EXPECT_FALSE(document->isWaitingForPages());
        EXPECT_EQ(controller->documentWrapper()->pages(), kPages);
        EXPECT_EQ(controller->imageFieldView()->layout()->pages.size(),
                  static_cast<std::size_t>(kPages));
        const auto links = linksOf(*controller, 1);
        ASSERT_NE(links, nullptr);
        ASSERT_EQ(links->size(), 1u);
        EXPECT_EQ((*links)[0].page, kPages);
    }
}

TEST_F(PDFWindowControllerTest, TheWindowDoesNotWaitForTheLinksAndMayCloseWhileTheyAreRead) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed while reading" : "kept open");
        const auto provider = std::make_shared<qm::test::GatedProvider>(linkedPdf());
        // Shut before the window receives the provider, so reads made from here on block until the
        // gate opens. The window must come up all the same, with its page count and title but
        // without links or a destination builder.
        provider->shut();
        auto controller = open(provider);
        ASSERT_NE(controller->documentWrapper(), nullptr);
        EXPECT_EQ(controller->documentWrapper()->pages(), 2);
        EXPECT_EQ(controller->destinationBuilder(), nullptr);
        EXPECT_EQ(controller->outlineRoot()->title(), "Linked Title");
        const auto& requests = controller->imageFieldView()->renderingRequests();
        ASSERT_NE(requests.find(0), requests.end());
        const std::shared_ptr<ActivePageHandler> handle = requests.find(0)->second;
        EXPECT_EQ(handle->annots, nullptr);
        if (close) {
            // Closing waits for the drawing under way (let go meanwhile), not for the reader.
            std::jthread opener([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                provider->open();
            });
            controller->window().close();
            controller.reset();
            opener.join();
            // The reader lets go of the bytes, and nothing it read reaches the closed window.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    executor_->runPending();
                    // A count of 1 means that the local variable holds the last reference, so the
                    // reader, the wrapper and the drawings have all let go.
                    return provider.use_count() == 1;
                },
                10000));
            // Delivers anything queued late. The handler is still held here, so links that got
            // through after closing would show up in it.
            executor_->runPending();
            EXPECT_EQ(handle->annots, nullptr);
            continue;
        }
        provider->open();
        ASSERT_TRUE(settle([&] { return handle->annots != nullptr; }));
        EXPECT_EQ(handle->annots->size(), 2u);
        EXPECT_NE(controller->destinationBuilder(), nullptr);
    }
}

// Bytes in memory that count the reads made of them.
class CountingProvider final : public qm::DataProvider {
  public:
    explicit CountingProvider(const std::string& bytes) : inner_(bytes) {}
    std::uint64_t size() const override { return inner_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override {
        ++reads_;
        return inner_.readAt(offset, buffer, length);
    }
    int reads() const { return reads_; }

  private:
    qm::MemoryDataProvider inner_;
    // Atomic because the link reader reads on its own thread while the test looks at the count,
    // and mutable because `readAt` is const.
    mutable std::atomic<int> reads_{0};
};

// A reader made held reads nothing, not even the destinations, and answers no request until it
// is released; then it reads both. One abandoned while held lets go of the bytes unread.
TEST_F(PDFWindowControllerTest, AHeldLinkReaderReadsNothingUntilReleased) {
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "abandoned");
        const auto provider = std::make_shared<CountingProvider>(linkedPdf());
        auto reader = std::make_unique<LinkReader>(provider, LinkReader::Start::held);
        std::shared_ptr<const pdf::destination_builder> destinations;
        LinkReader::Links links;
        // Attaching gives the reader the executor for its answers and two callbacks, one for the
        // destinations and one for the links of a page. Both write to locals, and they run on this
        // thread when the executor is run or settled.
        reader->attach(executor_, {[&](std::shared_ptr<const pdf::destination_builder> read) {
                                       destinations = std::move(read);
                                   },
                                   [&](QPDFObjGen, LinkReader::Links read) { links = read; }});
        // Object 3 is the first page of the linked document. The request is accepted although the
        // reader is held, and is answered after the release without being made again.
        ASSERT_TRUE(reader->requestLinks(QPDFObjGen(3, 0)));
        // Gives a reader that wrongly started enough time to show itself, either as a counted read
        // or as a delivered result.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        executor_->runPending();
        EXPECT_EQ(provider->reads(), 0);
        EXPECT_EQ(destinations, nullptr);
        EXPECT_EQ(links, nullptr);
        if (!released) {
            reader.reset();
            // The count of 1 shows that a reader abandoned while held does not stay behind waiting
            // for a release that never comes.
            EXPECT_TRUE(QTest::qWaitFor([&] { return provider.use_count() == 1; }, 10000));
            EXPECT_EQ(provider->reads(), 0);
            continue;
        }
        reader->release();
        ASSERT_TRUE(settle([&] { return destinations != nullptr && links != nullptr; }));
        EXPECT_GT(provider->reads(), 0);
        ASSERT_EQ(links->size(), 2u);
        EXPECT_EQ((*links)[1].page, 2);
    }
}

// The window's first drawing is its page's; the thumbnails' follow, though the strip asks for
// them while the page view is being set up.
TEST_F(PDFWindowControllerTest, TheFirstDrawingOfAWindowIsItsPage) {
    const auto provider = std::make_shared<qm::test::GatedProvider>(linkedPdf());
    auto controller = std::make_unique<PDFWindowController>(
        std::function<void()>{}, PDFWindowController::Environment{executor_, &center_});
    controller->window().setAttribute(Qt::WA_DontShowOnScreen);
    controller->showWindow();
    // The side bar and its thumbnails are made visible before the document arrives, so the strip
    // has cells to fill at the moment the page view is set up. That is the situation in which a
    // thumbnail could get ahead of the page.
    if (controller->rootSplitView()->isSideBarHidden()) {
        controller->showHideSideBar();
    }
    controller->showThumbnail();
    // Drawings wait for the bytes until the gate opens: the first taken stays running.
    provider->shut();
    controller->setPDFDataProvider(provider);
    const auto operations = controller->documentWrapper()->operations();
    // Thumbnail drawings are told apart by their owner, which a page's own drawing does not have.
    // The owner is held weakly, so a drawing counts as a thumbnail's only while that owner exists.
    const auto isThumbnail = [](const std::shared_ptr<qm::Operation>& operation) {
        const auto drawing = std::dynamic_pointer_cast<PDFDrawingOperation>(operation);
        return drawing && drawing->owner().lock() != nullptr;
    };
    // At least two, since with the page's drawing alone the order would say nothing.
    ASSERT_GE(operations.size(), 2u);
    EXPECT_FALSE(isThumbnail(operations.front()));
    EXPECT_TRUE(std::any_of(operations.begin(), operations.end(), isThumbnail));
    // The gate opens before the window closes: closing waits for the running drawing, which cannot
    // end while its bytes are held back.
    provider->open();
    controller->window().close();
}

// A page dense with links: the link under the pointer, a click on it, search hits and the
// selection of a hit all still land on the right word.
TEST_F(PDFWindowControllerTest, ADensePageKeepsItsLinksSearchAndSelection) {
    constexpr int kColumns = 40;
    constexpr int kRows = 60;
    const auto controller = open(denseLinkedPdf(kColumns, kRows));
    controller->showWindow();
    std::vector<QUrl> opened;
    // Replaces the opening of addresses with a recorder, so the clicks below do not start a
    // browser and can be compared in order.
    controller->interaction()->setAddressOpener([&](const QUrl& url) { opened.push_back(url); });
    ImageFieldView* const view = controller->imageFieldView();
    // The layer is updated on each turn because a page appears among the showing ones after its
    // image has been delivered, and its links may come later still. Both are needed before points
    // can be tested.
    ASSERT_TRUE(settle([&] {
        view->updateLayer();
        const auto shown = view->showingPages().find(0);
        return shown != view->showingPages().end() && shown->second->annots != nullptr;
    }));
    ASSERT_EQ(view->showingPages().at(0)->annots->size(), std::size_t{kColumns * kRows});
    const auto layer = view->showingPages().at(0)->layer.lock();
    ASSERT_NE(layer, nullptr);
    // The page's box in the view, needed together with the layer's geometry to carry a cell from
    // PDF space into view coordinates.
    const qm::RectD box = view->layout()->pages[0].box;

    // The two ends of the top row, a word in the middle and the last word of the page, 2399. A
    // mix-up of rows and columns, or a flipped vertical axis, would send at least one of them to
    // another link.
    for (const int word : {0, kColumns - 1, 1234, kColumns * kRows - 1}) {
        SCOPED_TRACE(word);
        const std::string address = "https://example.com/p" + std::to_string(word);
        const qm::RectD cell =
            qm::linkRectInView(denseCell(word, kColumns, kRows), box, layer->geometry());
        const qm::PointD centre{cell.origin.x + cell.size.width / 2,
                                cell.origin.y + cell.size.height / 2};
        // Hit testing works in view coordinates, whereas the mouse events below need the widget's,
        // so the same centre is mapped once more for the click.
        const auto link = controller->interaction()->linkAtPoint(centre);
        ASSERT_TRUE(link.has_value());
        EXPECT_EQ(link->URI, address);
        const QPointF widget = view->host()->viewToWidget().map(QPointF(centre.x, centre.y));
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // Qt reports the buttons still held after the event, so the release names the left
            // button as its cause but lists none as down.
            QMouseEvent event(type, widget, widget, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(view, &event);
        }
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), QUrl(QString::fromStdString(address)));
    }

    // "w123" is found in its own cell and in w1230 … w1239; the first hit is the selection.
    ASSERT_NE(controller->pdfParseDocument(), nullptr);
    controller->searchCommands()->searchProc(QStringLiteral("w123"), Qt::NoModifier);
    executor_->runPending();
    const auto& result = controller->searchCommands()->searchResult();
    ASSERT_TRUE(result.has_value());
    // One hit for w123 itself and ten for w1230 to w1239. The page has words up to w2399, so those
    // ten exist.
    EXPECT_EQ(result->count(), 11);
    const auto& item = controller->searchCommands()->currentResultItem();
    ASSERT_NE(item, nullptr);
    const qm::RectD hit = item->result()->rectInPDF();
    // The hit's centre is compared rather than its edges, which depend on font metrics. Word 123
    // is in column 3 of row 3, well apart from the row that holds w1230 to w1239.
    EXPECT_TRUE(
        denseCell(123, kColumns, kRows)
            .contains({hit.origin.x + hit.size.width / 2, hit.origin.y + hit.size.height / 2}));
    const auto selected = controller->elementSelection().selectionElements();
    ASSERT_EQ(selected.size(), 1u);
    // The selection holds the same object as the search result, so what is highlighted and what is
    // found cannot drift apart.
    EXPECT_EQ(selected.front(), item->result());
}

TEST_F(PDFWindowControllerTest, ClosingStopsRenderingAndAnalysisBeforeTheViewsGo) {
    // Enough content that the analysis is still under way when the window closes.
    std::vector<qm::test::TestPage> pages(300);
    for (qm::test::TestPage& page : pages) {
        // Short pages: several are in view, so several images are requested.
        page.mediaBox = {0, 0, 600, 120};
        for (int i = 0; i < 200; ++i) {
            // Twenty rectangles to a row, ten rows, in varying colours. Rows from the third on
            // start at 160 and so lie above the 120 high page, but their operators still have to
            // be parsed, which adds to the work.
            page.content += qm::test::fillRect({double(i % 20) * 30, double(i / 20) * 80, 25, 70},
                                               (i % 3) / 2.0, (i % 5) / 4.0, 0.5);
        }
    }
    const std::string bytes = qm::test::buildPdf(pages, [](QPDF& pdf) {
        // A continuous single column is what puts several of the short pages in view at the same
        // time.
        pdf.getRoot().replaceKey("/PageLayout", QPDFObjectHandle::newName("/OneColumn"));
    });

    // Page images all still queued, or being drawn, when the window closes.
    for (const bool drawing : {false, true}) {
        SCOPED_TRACE(drawing ? "drawing" : "queued");
        bool closed = false;
        const auto controller = open(bytes, [&] { closed = true; });
        controller->showWindow();
        const std::shared_ptr<QMPDFDocumentWrapper> wrapper = controller->documentWrapper();
        // With the queue suspended the requests pile up without being started, so the "queued"
        // case closes on a queue that is sure to be full.
        wrapper->setQueueSuspended(true);
        ImageFieldView* const view = controller->imageFieldView();
        view->updateLayer();
        ASSERT_FALSE(wrapper->operations().empty());
        if (drawing) {
            // Closes once the first image is done, with the others queued or being drawn.
            wrapper->setQueueSuspended(false);
            // Returns when the first image is queued for the main thread but not yet delivered, so
            // closing also meets a result that is waiting for a view about to go.
            ASSERT_TRUE(executor_->waitForPending(1));
        }
        const auto parse = controller->pdfParseDocumentGenerator()->pdfParseDocumentOperation();
        ASSERT_NE(parse, nullptr);
        ASSERT_FALSE(parse->isFinished());

        // The thumbnail strip has asked for its visible cells too.
        ThumbnailsView* const strip = controller->thumbnailsViewController()->thumbnailView();
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(strip->itemAt(0)->touch());
        // Becomes null by itself when the widget is destroyed, which a plain pointer would not
        // show.
        const QPointer<QWidget> stripAlive(strip);

        // Left empty until the page view is destroyed. That tells "never destroyed" apart from
        // "destroyed while work was still running".
        std::optional<bool> renderingStopped;
        std::optional<bool> analysisStopped;
        // Samples both states at the moment the view goes, not after `close` has returned. A
        // shutdown in the wrong order would have put itself right by then and would pass
        // unnoticed.
        QObject::connect(view, &QObject::destroyed, [&] {
            renderingStopped = wrapper->operations().empty();
            analysisStopped = parse->isFinished();
        });
        // Closing the window tears down its views at once, but the controller stays alive in this
        // test, which is why it can be asked for them below.
        controller->window().close();

        ASSERT_TRUE(renderingStopped.has_value()) << "the page view is still there";
        EXPECT_TRUE(*renderingStopped);
        EXPECT_TRUE(*analysisStopped);
        EXPECT_TRUE(closed);
        EXPECT_EQ(controller->imageFieldView(), nullptr);
        EXPECT_EQ(controller->scrollView(), nullptr);
        EXPECT_EQ(stripAlive, nullptr);

        // Nothing reaches the main thread afterwards, and what arrived before lands nowhere.
        const std::size_t pending = executor_->pendingCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(executor_->pendingCount(), pending);
        executor_->runPending();
    }
}

TEST_F(PDFWindowControllerTest, PageChangesRecordHistory) {
    struct Move {
        long long page;  // 0-based
        bool touch = true;
    };
    struct Case {
        const char* name;
        std::vector<std::uint64_t> forwardBefore;
        std::vector<Move> moves;
        std::deque<std::uint64_t> back;
        std::uint64_t current;
    };
    // Moves are 0-based, the history is 1-based. In the first case the window goes from page 1 to
    // 3, 7 and 9, and so leaves 1, 3 and 7. In the third, the untouched move to page 5 records
    // nothing, and the next one records 5 as the page left.
    const Case cases[] = {
        {"each change records the page left", {}, {{2}, {6}, {8}}, {1, 3, 7}, 9},
        {"a change empties the forward history", {4, 6}, {{4}}, {1}, 5},
        {"no history while not touching", {4}, {{4, false}, {6, true}}, {5}, 7},
        {"back to the first page", {}, {{3}, {0}}, {1, 4}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto controller = open(qm::test::buildBlankPdf(12));
        for (const std::uint64_t page : c.forwardBefore) {
            controller->pushForwardHistory(page);
        }
        for (const Move& move : c.moves) {
            controller->setShouldTouchHistory(move.touch);
            moveTo(*controller, move.page);
        }
        EXPECT_EQ(controller->backHistory(), c.back);
        const bool lastTouched = c.moves.back().touch;
        // A move that touches the history empties the forward list, so it can hold something only
        // if it was filled before and the last move did not touch it.
        EXPECT_EQ(controller->forwardHistory().empty(), lastTouched || c.forwardBefore.empty());
        EXPECT_EQ(controller->currentPage(), c.current);
        EXPECT_EQ(controller->showingPage(), c.current);
    }
}

TEST_F(PDFWindowControllerTest, AnnouncingTheCurrentPageAgainChangesNothing) {
    const auto controller = open(qm::test::buildBlankPdf(12));
    moveTo(*controller, 4);
    ASSERT_EQ(controller->backHistory(), (std::deque<std::uint64_t>{1}));

    // The same page announced again.
    center_.post(kImageFieldViewCurrentPageDidChange, controller->imageFieldView(),
                 {{"page", 4LL}});

    EXPECT_EQ(controller->backHistory(), (std::deque<std::uint64_t>{1}));
    EXPECT_EQ(controller->currentPage(), 5u);
}

TEST_F(PDFWindowControllerTest, HistoryKeepsTheLastHundredPages) {
    const auto controller = open(qm::test::buildBlankPdf(10));
    std::deque<std::uint64_t> left;
    std::uint64_t current = 1;
    for (int i = 1; i <= 101; ++i) {
        // Neighbouring values differ by 3 modulo 10, so each of the 101 moves is a real change. A
        // move to the page already shown would record nothing and upset the count.
        const long long page = (i * 3) % 10;  // 0-based, never the page before
        left.push_back(current);
        current = static_cast<std::uint64_t>(page) + 1;
        moveTo(*controller, page);
    }
    ASSERT_EQ(left.size(), 101u);
    // The 101 moves leave 101 pages, one more than is kept, so the oldest entry drops out at the
    // front.
    left.pop_front();
    EXPECT_EQ(controller->backHistory(), left);

    for (std::uint64_t page = 1; page <= 105; ++page) {
        controller->pushForwardHistory(page);
    }
    // After pushing 1 to 105 the entries 6 to 105 remain, which is 100 of them. The oldest go
    // first here too.
    ASSERT_EQ(controller->forwardHistory().size(), PDFWindowController::kMaxHistory);
    EXPECT_EQ(controller->forwardHistory().front(), 6u);
    EXPECT_EQ(controller->forwardHistory().back(), 105u);
}

TEST_F(PDFWindowControllerTest, OutlineSelectionShowsItsPage) {
    struct Case {
        long long outlinePage;  // 1-based, 0 for a row without a page
        long long shownIndex;
        std::uint64_t current;
    };
    // A row without a page, and one pointing past the twelfth page, leave the view where it was,
    // at index 2. The other two rows turn 1-based pages into 0-based indexes: 5 becomes 4.
    for (const Case c : {Case{5, 4, 5}, Case{1, 0, 1}, Case{0, 2, 3}, Case{13, 2, 3}}) {
        SCOPED_TRACE(c.outlinePage);
        const auto controller = open(qm::test::buildBlankPdf(12));
        moveTo(*controller, 2);
        // Sent in the name of the table of contents, so the window reacts as it would to a
        // selected row.
        center_.post("TableOfContentsViewItemDidSelect", controller->tableOfContentViewController(),
                     {{"page", c.outlinePage}});
        EXPECT_EQ(controller->imageFieldView()->currentPage(), c.shownIndex);
        EXPECT_EQ(controller->currentPage(), c.current);
    }
}

TEST_F(PDFWindowControllerTest, HistoryCommandsWalkBackAndForward) {
    const auto controller = open(qm::test::buildBlankPdf(12));
    for (const long long page : {2, 6, 8}) {
        moveTo(*controller, page);
    }
    ASSERT_EQ(controller->backHistory(), (std::deque<std::uint64_t>{1, 3, 7}));

    struct Step {
        qm::WindowAction action;
        std::uint64_t current;
        std::deque<std::uint64_t> back;
        std::deque<std::uint64_t> forward;
    };
    using A = qm::WindowAction;
    // Going back takes the last page off the back list and puts the page left onto the end of the
    // forward list. From page 9 with {1, 3, 7} the first step shows 7, leaving {1, 3} and {9}.
    // Going forward does the reverse, and with an empty list it changes nothing.
    const Step steps[] = {
        {A::goBackHistory, 7, {1, 3}, {9}},
        {A::goBackHistory, 3, {1}, {9, 7}},
        {A::goForwardHistory, 7, {1, 3}, {9}},
        {A::goForwardHistory, 9, {1, 3, 7}, {}},
        // Nothing left to go forward to.
        {A::goForwardHistory, 9, {1, 3, 7}, {}},
        {A::goBackHistory, 7, {1, 3}, {9}},
    };
    for (const Step& step : steps) {
        controller->perform(step.action);
        EXPECT_EQ(controller->currentPage(), step.current);
        EXPECT_EQ(controller->imageFieldView()->currentPage(),
                  static_cast<long long>(step.current) - 1);
        EXPECT_EQ(controller->backHistory(), step.back);
        EXPECT_EQ(controller->forwardHistory(), step.forward);
    }
    // A page change of its own after going back empties the forward history.
    moveTo(*controller, 0);
    // The steps ended on page 7 with {1, 3} behind it, so moving to the first page records 7
    // again.
    EXPECT_EQ(controller->backHistory(), (std::deque<std::uint64_t>{1, 3, 7}));
    EXPECT_TRUE(controller->forwardHistory().empty());
}

TEST_F(PDFWindowControllerTest, ThePageNumberFieldShowsTheShowingPage) {
    const auto controller = open(qm::test::buildBlankPdf(12));
    const QLineEdit* const field = controller->window().toolbar().pageNumberField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    moveTo(*controller, 10);
    EXPECT_EQ(controller->showingPage(), 11u);
    EXPECT_EQ(field->text(), QStringLiteral("11"));
    // The command goes from page 11 to page 10, and the field follows it in the same way as it
    // follows a move of the view.
    controller->perform(qm::WindowAction::goToPreviousPage);
    EXPECT_EQ(field->text(), QStringLiteral("10"));
}

TEST_F(PDFWindowControllerTest, MenusAndToolbarFollowThePageAndTheHistory) {
    const auto controller = open(qm::test::buildBlankPdf(3));
    controller->showWindow();
    // Shortcuts are delivered to the active window, and the event pass afterwards lets the menus
    // and toolbar take up the state of the page.
    QApplication::setActiveWindow(&controller->window());
    QCoreApplication::processEvents();
    using A = qm::WindowAction;
    const qm::DocumentMenus& menus = controller->menus();
    QAction* const next = menus.action(A::goToNextPage);
    QAction* const previous = menus.action(A::goToPreviousPage);
    QAction* const back = menus.action(A::goBackHistory);
    QAction* const zoomIn = menus.action(A::zoomIn);
    const qm::SegmentedControl* const pages = controller->window().toolbar().previousAndNext();
    const qm::SegmentedControl* const history = controller->window().toolbar().backAndForward();
    ASSERT_TRUE(next && previous && back && zoomIn && pages && history);
    // A disabled action does not emit `triggered`, so the spies show that a shortcut was refused,
    // not merely that it had no visible effect.
    QSignalSpy nextSpy(next, &QAction::triggered);
    QSignalSpy previousSpy(previous, &QAction::triggered);
    QSignalSpy backSpy(back, &QAction::triggered);

    // Sends the keys through the window as a user would. The events processed afterwards bring the
    // enabled states up to date, which the next check or key press depends on.
    const auto press = [&](QKeyCombination keys) {
        QTest::keyClick(&controller->window(), keys.key(), keys.keyboardModifiers());
        QCoreApplication::processEvents();
    };
    // Menu item and toolbar segment have to agree, segment 0 being the backward one and segment 1
    // the forward one. Forward in the history is expected off in each call, as nothing has gone
    // back at those points.
    const auto expectEnabled = [&](bool previousOn, bool nextOn, bool backOn) {
        EXPECT_EQ(previous->isEnabled(), previousOn);
        EXPECT_EQ(pages->isEnabledForSegment(0), previousOn);
        EXPECT_EQ(next->isEnabled(), nextOn);
        EXPECT_EQ(pages->isEnabledForSegment(1), nextOn);
        EXPECT_EQ(back->isEnabled(), backOn);
        EXPECT_EQ(history->isEnabledForSegment(0), backOn);
        EXPECT_FALSE(history->isEnabledForSegment(1));
    };

    // First page, no history: the shortcuts of Previous and Back do nothing.
    expectEnabled(false, true, false);
    // Zooming is always possible.
    EXPECT_TRUE(zoomIn->isEnabled());
    press(Qt::CTRL | Qt::Key_PageUp);
    press(Qt::ALT | Qt::Key_Left);
    EXPECT_EQ(previousSpy.count(), 0);
    EXPECT_EQ(backSpy.count(), 0);
    EXPECT_EQ(controller->currentPage(), 1u);

    press(Qt::CTRL | Qt::Key_PageDown);
    EXPECT_EQ(nextSpy.count(), 1);
    EXPECT_EQ(controller->currentPage(), 2u);
    expectEnabled(true, true, true);

    press(Qt::CTRL | Qt::Key_PageDown);
    EXPECT_EQ(controller->currentPage(), 3u);
    expectEnabled(true, false, true);
    press(Qt::CTRL | Qt::Key_PageDown);
    // The third press came on the last page, where Next is disabled, so the count stays at 2.
    EXPECT_EQ(nextSpy.count(), 2);
    EXPECT_EQ(controller->currentPage(), 3u);

    press(Qt::ALT | Qt::Key_Left);
    EXPECT_EQ(backSpy.count(), 1);
    EXPECT_EQ(controller->currentPage(), 2u);
    EXPECT_TRUE(history->isEnabledForSegment(1));

    // Performing a disabled command does nothing either: nothing is left to go forward to
    // after one step forward.
    controller->perform(A::goForwardHistory);
    // Going back from page 3 to page 2 had put 3 on the forward list, and this takes it off again.
    // The Next command performed afterwards finds itself on the last page.
    EXPECT_EQ(controller->currentPage(), 3u);
    controller->perform(A::goToNextPage);
    EXPECT_EQ(controller->currentPage(), 3u);
}

TEST_F(PDFWindowControllerTest, ThePageViewsContextMenuSharesTheWindowsItems) {
    const auto controller = open(qm::test::buildBlankPdf(2));
    const QMenu* const menu = controller->contextMenu();
    ASSERT_NE(menu, nullptr);
    // With this policy the widget signals that a menu is wanted instead of building one, so the
    // window can show its own.
    EXPECT_EQ(controller->imageFieldView()->contextMenuPolicy(), Qt::CustomContextMenu);
    using A = qm::WindowAction;
    const QList<QAction*> items = menu->actions();
    for (const A action :
         {A::copy, A::zoomIn, A::zoomOut, A::zoomToActualSize, A::zoomToFit, A::singlePageLayout,
          A::doublePageContinuousLayout, A::rotateSelectedPagesToLeft,
          A::rotateSelectedPagesToRight, A::showPageJumpSheet}) {
        SCOPED_TRACE(qm::windowActionName(action));
        // The same item as in the menu bar, so it is enabled and checked alike.
        EXPECT_TRUE(items.contains(controller->menus().action(action)));
    }
    // The context menu is a selection of the commands: moving through the history stays in the
    // menu bar and toolbar.
    EXPECT_FALSE(items.contains(controller->menus().action(A::goBackHistory)));
}

TEST_F(PDFWindowControllerTest, APinchSetsTheTargetAndRevalidates) {
    const auto controller = open(qm::test::buildBlankPdf(2));
    qm::MagnifyingScrollView* const scroll = controller->scrollView();
    QCoreApplication::processEvents();
    // The event pass has cleared the flag from opening the window, so a flag seen later comes from
    // the pinch.
    ASSERT_FALSE(controller->validation()->needsUpdate());
    scroll->setMagnification(2.5);
    QCoreApplication::processEvents();
    ASSERT_FALSE(controller->validation()->needsUpdate());
    // A change of magnification alone leaves the target as it was, since an animated zoom also
    // passes through values that are not its goal.
    EXPECT_NE(controller->targetMagnification(), 2.5);

    // The end of the gesture is what makes the current magnification the new target and asks for
    // the commands to be validated again. Without it, later zoom steps would start from an
    // outdated value.
    emit scroll->liveMagnifyEnded();
    EXPECT_EQ(controller->targetMagnification(), 2.5);
    EXPECT_TRUE(controller->validation()->needsUpdate());
}

TEST_F(PDFWindowControllerTest, BecomingMainRevalidates) {
    const auto controller = open(qm::test::buildBlankPdf(2));
    const auto other = open(qm::test::buildBlankPdf(2));
    controller->showWindow();
    other->showWindow();
    // The other window is made active first, so that activating this one is a real change. The
    // event pass then clears the flags left from showing both.
    QApplication::setActiveWindow(&other->window());
    QCoreApplication::processEvents();
    ASSERT_FALSE(controller->validation()->needsUpdate());
    QApplication::setActiveWindow(&controller->window());
    // Checked before events run again, since the next pass would carry out the validation and
    // clear the flag.
    EXPECT_TRUE(controller->validation()->needsUpdate());
}

TEST_F(PDFWindowControllerTest, TheElementSelectionIsMadeOnce) {
    const auto controller = open(qm::test::buildBlankPdf(1));
    PDFElementSelection& first = controller->elementSelection();
    EXPECT_FALSE(first.isSelected());
    // Compares addresses: the selection is returned by reference and must be the same object each
    // time, or callers would each hold a selection of their own.
    EXPECT_EQ(&controller->elementSelection(), &first);
}

// The analysis is held back while the first page is drawn and runs after its image has
// arrived, at the latest after the hold's limit, or at once when its result is asked for.
TEST_F(PDFWindowControllerTest, TheAnalysisRunsAfterTheFirstPageImage) {
    // The three ways in which the hold can end, each tried on a fresh window.
    enum class Release { FirstImage, ResultAsked, Limit };
    for (const Release release : {Release::FirstImage, Release::ResultAsked, Release::Limit}) {
        SCOPED_TRACE(static_cast<int>(release));
        const auto controller = open(qm::test::buildBlankPdf(3));
        const PDFParseDocumentGenerator* const generator = controller->pdfParseDocumentGenerator();
        ASSERT_NE(generator, nullptr);
        const auto parse = generator->pdfParseDocumentOperation();
        ASSERT_NE(parse, nullptr);
        EXPECT_TRUE(generator->isHeld());
        ASSERT_FALSE(controller->imageFieldView()->renderingRequests().empty());
        // The first page's image is drawn while the analysis waits.
        ASSERT_TRUE(executor_->waitForPending(1));
        EXPECT_FALSE(parse->isExecuting());
        EXPECT_FALSE(parse->isFinished());
        EXPECT_TRUE(controller->imageFieldView()->showingPages().empty());

        switch (release) {
            case Release::FirstImage:
                executor_->runPending();
                EXPECT_FALSE(controller->imageFieldView()->showingPages().empty());
                EXPECT_FALSE(generator->isHeld());
                break;
            case Release::ResultAsked:
                // Nothing to do here: the request for the result after the switch is itself what
                // ends the hold.
                break;
            case Release::Limit:
                // This wait processes Qt events but does not run the executor, so the image stays
                // undelivered and only the limit can end the hold. The empty set of showing pages
                // below confirms it.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !generator->isHeld(); }, 5000));
                EXPECT_TRUE(controller->imageFieldView()->showingPages().empty());
                break;
        }
        // Waits for the analysis if it is still running, so the result is complete and the
        // operation finished on return, whichever way the hold ended.
        const std::shared_ptr<PDFParseDocument> result = controller->pdfParseDocument();
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result->pageDic(), nullptr);
        EXPECT_EQ(result->pageDic()->size(), 3u);
        EXPECT_TRUE(parse->isFinished());
    }
}

// Closing while the analysis is held back, or just after it was released, stops it at once;
// the first page's image arriving afterwards lands nowhere.
TEST_F(PDFWindowControllerTest, ClosingBeforeTheHeldAnalysisRunsIsSafe) {
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "released" : "held");
        bool closed = false;
        auto controller = open(qm::test::buildBlankPdf(3), [&] { closed = true; });
        const auto parse = controller->pdfParseDocumentGenerator()->pdfParseDocumentOperation();
        ASSERT_NE(parse, nullptr);
        // In both cases an image is ready for delivery. Held, it is still undelivered when the
        // window closes; released, it has just been delivered and has let the analysis go.
        ASSERT_TRUE(executor_->waitForPending(1));
        if (released) {
            executor_->runPending();
            ASSERT_FALSE(controller->pdfParseDocumentGenerator()->isHeld());
        }
        controller->window().close();
        EXPECT_TRUE(closed);
        // Finished also covers an analysis that never got to run: closing ends the hold and the
        // operation together, so nothing is left waiting for a release.
        EXPECT_TRUE(parse->isFinished());
        EXPECT_FALSE(controller->pdfParseDocumentGenerator()->isHeld());
        // The hold's limit passes and late images are delivered after the window has gone.
        executor_->runPending();
        QTest::qWait(50);
        controller.reset();
        // Run once more after the controller itself is gone, so work still queued must not rely on
        // it being alive.
        executor_->runPending();
    }
}

// A provider whose reads past `slowFrom` take a while each.
class SlowProvider final : public qm::DataProvider {
  public:
    SlowProvider(std::string bytes, std::uint64_t slowFrom)
        : bytes_(std::move(bytes)), slowFrom_(slowFrom) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override {
        // What counts is where a read starts: one that begins before the limit and runs past it is
        // not slowed. The wait makes the time spent in the marked part of the file predictable on
        // fast machines too.
        if (offset >= slowFrom_) {
            ++slowReads;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return inner_.readAt(offset, buffer, length);
    }

    // Shows how far a reader on another thread has got into the slow part, so a test can act in
    // the middle of it.
    mutable std::atomic<int> slowReads{0};

  private:
    std::string bytes_;
    std::uint64_t slowFrom_;
    // Built from `bytes_`, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    qm::MemoryDataProvider inner_{bytes_};
};

// One page of `count` text notes without appearances: loading it for drawing takes long.
std::string manyNotesPdf(int count) {
    // The page has no content of its own, so the time to load it comes from the notes.
    return qm::test::buildPdfWithNotes({qm::test::TestPage{{0, 0, 600, 800}, {}, 0, ""}}, count);
}

// Enough that even a warm, optimised build takes long over them.
constexpr int kManyNotes = 20000;

// One page that draws a square and lists `count` fonts, each with a map of its own that is read
// after `mapsStart` when the font is converted: drawing is quick, the analysis reads every map.
std::string manyFontsPdf(int count, std::uint64_t& mapsStart) {
    Objects o;
    std::string fonts;
    for (int i = 0; i < count; ++i) {
        const int map = 10 + i;
        fonts += "/F" + std::to_string(i) +
                 " << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " +
                 std::to_string(map) + " 0 R >> ";
        // The percent sign turns the 70 KB of padding into a comment up to the line break, so each
        // map is long to read yet holds a single entry, code 41 to U+0042.
        o[map] = qm::test::pdfStream("", "%" + std::string(std::size_t{70} * 1024, 'x') +
                                             "\n1 beginbfchar <41> <0042> endbfchar\n");
    }
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    o[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
        "/Resources << /Font << " +
        fonts + ">> >> >>";
    // Draws one filled rectangle and no text, so the fonts are not needed for the image and its
    // arrival is not delayed by them.
    o[4] = qm::test::pdfStream("", "0 0 1 rg 10 10 50 50 re f");
    const std::string bytes = qm::test::writeRawPdf(o, "/Root 1 0 R");
    // Finds where the first map, object 10, is defined. The leading line break ties the match to
    // the start of a line, so the tail of "110 0 obj" cannot match, and references end in "R" and
    // so do not either.
    mapsStart = bytes.find("\n10 0 obj");
    return bytes;
}

// Closing returns at once while a page is still being loaded for drawing, or while the analysis
// is reading a page's many fonts; nothing reaches the main thread afterwards.
TEST_F(PDFWindowControllerTest, ClosingDuringHeavyWorkReturnsPromptly) {
    for (const bool drawing : {true, false}) {
        SCOPED_TRACE(drawing ? "a page loading for drawing" : "the analysis reading fonts");
        std::uint64_t mapsStart = 0;
        std::shared_ptr<SlowProvider> slow;
        std::unique_ptr<PDFWindowController> controller;
        if (drawing) {
            controller = open(manyNotesPdf(kManyNotes));
            controller->showWindow();
            controller->imageFieldView()->updateLayer();
            // Closed as soon as the queue has started on the page, which takes far longer to
            // load than this takes to see, on a fast machine as on a slow one.
            std::shared_ptr<qm::Operation> loading;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Polls the queue until an operation is seen executing. The deadline keeps a queue
            // that never starts from hanging the test, and the assertion below then reports it.
            while (!loading && std::chrono::steady_clock::now() < deadline) {
                for (const auto& operation : controller->documentWrapper()->operations()) {
                    if (operation->isExecuting()) {
                        loading = operation;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_NE(loading, nullptr) << "the queue never started on the page";
            ASSERT_FALSE(loading->isFinished()) << "the page loaded too fast";
        } else {
            const std::string bytes = manyFontsPdf(150, mapsStart);
            // Reads in the part of the file that holds the font maps are slowed, which stretches
            // the analysis far enough to be caught at work.
            slow = std::make_shared<SlowProvider>(bytes, mapsStart);
            controller = std::make_unique<PDFWindowController>(
                std::function<void()>{}, PDFWindowController::Environment{executor_, &center_});
            controller->window().setAttribute(Qt::WA_DontShowOnScreen);
            controller->setPDFDataProvider(slow);
            controller->showWindow();
            // The first image lets the analysis go.
            ASSERT_TRUE(executor_->waitForPending(1, 20000));
            executor_->runPending();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Ten slow reads take at least 200 ms in sequence and show that the analysis has
            // started on the maps. With 150 fonts there is far more to read than fits into the
            // second allowed for closing.
            while (slow->slowReads.load() < 10 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_GE(slow->slowReads.load(), 10);
            ASSERT_FALSE(
                controller->pdfParseDocumentGenerator()->pdfParseDocumentOperation()->isFinished());
        }
        const auto close = std::chrono::steady_clock::now();
        controller->window().close();
        // The limit of one second is well below what finishing the work would take, so closing has
        // to interrupt the load or the analysis, not wait for its end.
        EXPECT_LT(std::chrono::steady_clock::now() - close, std::chrono::seconds(1));
        EXPECT_TRUE(controller->documentWrapper()->operations().empty());
        const std::size_t pending = executor_->pendingCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(executor_->pendingCount(), pending);
        // Delivers what was queued before the close, and once more after the controller has gone,
        // so late results are met in both states.
        executor_->runPending();
        controller.reset();
        executor_->runPending();
    }
}

}  // namespace
