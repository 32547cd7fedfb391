/*
 * Drives the test window from command-line words to what is visible on screen. The words are
 * parsed into options, the window applies them to an in-memory PDF, and the tests then read back
 * the current page, the magnification and the visible rectangle. Qt events have to be processed
 * after showing the window and again after applying options, before those values are read. The
 * fixture owns the executor and the notification centre that its windows use.
 */
#include "display/page_view_test_window.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>

#include "display/page_view_options.h"
#include "image_field_view_fakes.h"
#include "support/qt_application.h"

namespace {

using qm::RectD;
using qm::test::FakeWrapper;
using qm::test::pagesOf;

// The program name comes first, as in QApplication::arguments(), so the parser sees the same list
// shape as in a real run.
QStringList argumentsOf(std::initializer_list<const char*> words) {
    QStringList list{QStringLiteral("page_view_window")};
    for (const char* word : words) {
        list << QString::fromUtf8(word);
    }
    return list;
}

// Besides a full and a minimal command line, this lists input that must be refused as a whole
// instead of being replaced by defaults.
TEST(PageViewOptionsTest, ParsesTheCommandLine) {
    const auto all =
        parsePageViewOptions(argumentsOf({"a.pdf", "--continuous", "--two-page", "--cover", "--r2l",
                                          "--fit", "--page", "3", "--zoom", "1.5", "--gap", "8"}));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->file, "a.pdf");
    EXPECT_TRUE(all->continuous && all->twoPage && all->cover && all->rightToLeft && all->fit);
    EXPECT_EQ(all->page, 3);
    EXPECT_EQ(all->zoom, 1.5);
    EXPECT_EQ(all->gap, 8.0);

    const auto plain = parsePageViewOptions(argumentsOf({"b.pdf"}));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->continuous || plain->twoPage || plain->fit);
    // These three are optionals, so an absent option differs from a given zero; "--page 0" is a
    // real request.
    EXPECT_FALSE(plain->page || plain->zoom || plain->gap);

    // The refusals cover a missing file, a missing value, a value that is no number, values out of
    // range and an unknown option. The nan case matters because nan parses as a floating-point
    // number and a plain "less than or equal to zero" test would let it through.
    const std::initializer_list<const char*> refused[] = {
        {},
        {"--page", "2"},
        {"a.pdf", "--page"},
        {"a.pdf", "--page", "two"},
        {"a.pdf", "--page", "-1"},
        {"a.pdf", "--zoom", "0"},
        {"a.pdf", "--zoom", "nan"},
        {"a.pdf", "--gap", "-3"},
        {"a.pdf", "--unknown"},
    };
    for (const auto& words : refused) {
        EXPECT_FALSE(parsePageViewOptions(argumentsOf(words)))
            << argumentsOf(words).join(' ').toStdString();
    }
}

class PageViewTestWindowTest : public ::testing::Test {
  protected:
    // Qt needs an application object before a widget can be created.
    void SetUp() override { qm::test::ensureApplication(); }

    // A window of 900 × 700 over five pages of 600 × 800 points; `edit` changes the catalog.
    std::unique_ptr<PageViewTestWindow> open(const std::function<void(QPDF&)>& edit = {}) {
        // The window receives the address of the fixture's notification centre, so it must not
        // outlive the fixture; the tests keep it in a local variable.
        auto window = std::make_unique<PageViewTestWindow>(
            std::make_shared<FakeWrapper>(qm::test::buildPdf(pagesOf(5), edit)), executor, &center);
        window->resize(900, 700);
        window->show();
        // Lets Qt deliver the pending show and resize events, so that the view has its real size
        // before a test measures it.
        QCoreApplication::processEvents();
        return window;
    }

    static RectD visible(const PageViewTestWindow& window) {
        return window.pageView().host()->visibleRect();
    }
    // The frame is taken at scale 1 even when the window is zoomed, because the tests compare it
    // with a visible rectangle in unzoomed field coordinates. The at() call throws if the page
    // index is out of range.
    static RectD frameOf(const PageViewTestWindow& window, std::size_t page) {
        return pdf::frame_at_scale(window.pageView().layout()->pages.at(page), 1.0);
    }

    std::shared_ptr<qm::ManualExecutor> executor = std::make_shared<qm::ManualExecutor>();
    qm::NotificationCenter center;
};

// The expected page is a spread start: page 3 becomes 2 in plain two-page mode, but stays 3 with a
// cover, where the spread is 3-4. Zoom is given both before and after the page, since the order of
// the words must not change the result.
TEST_F(PageViewTestWindowTest, PageIsHonouredInEveryLayoutAndKeptUnderZoom) {
    const struct {
        const char* name;
        std::initializer_list<const char*> words;
        long long current;  // the page or spread start shown
    } cases[] = {
        {"paged", {"--page", "3"}, 3},
        {"paged, zoom after the page", {"--page", "3", "--zoom", "2"}, 3},
        {"paged, zoom before the page", {"--zoom", "2", "--page", "3"}, 3},
        {"paged two-page", {"--two-page", "--page", "3"}, 2},
        {"paged two-page with cover", {"--two-page", "--cover", "--page", "3"}, 3},
        {"paged fit", {"--fit", "--page", "4"}, 4},
        {"continuous", {"--continuous", "--page", "3"}, 3},
        {"continuous, zoom", {"--continuous", "--page", "3", "--zoom", "2"}, 3},
        {"continuous fit", {"--continuous", "--fit", "--page", "2"}, 2},
        {"continuous two-page", {"--continuous", "--two-page", "--page", "3", "--zoom", "1.5"}, 2},
        {"continuous first page, zoom", {"--continuous", "--page", "0", "--zoom", "2"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<const char*> words{"file.pdf"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        // The words are joined at run time, so argumentsOf, which takes an initializer list,
        // cannot be used here.
        QStringList arguments{QStringLiteral("page_view_window")};
        for (const char* word : words) {
            arguments << QString::fromUtf8(word);
        }
        const auto options = parsePageViewOptions(arguments);
        ASSERT_TRUE(options) << c.name;
        const auto window = open();
        window->apply(*options);
        QCoreApplication::processEvents();
        const ImageFieldView& view = window->pageView();
        EXPECT_EQ(view.currentPage(), c.current) << c.name;
        // Cases without an explicit zoom, such as those that fit the page, have no fixed
        // magnification to compare with.
        if (options->zoom) {
            EXPECT_DOUBLE_EQ(window->scrollView().magnification(), *options->zoom) << c.name;
        }
        const RectD shown = visible(*window);
        if (view.layoutMode() == ImageFieldLayoutModeContinuous) {
            // The page's top is on screen, at the top unless it is the first page.
            const RectD frame = frameOf(*window, static_cast<std::size_t>(c.current));
            EXPECT_LE(shown.minY(), frame.minY()) << c.name;
            EXPECT_GT(shown.maxY(), frame.minY()) << c.name;
            // Page 0 has the margin above it, and a fitted page may leave room above its top, so
            // for these the looser pair of checks has to do.
            if (c.current > 0 && !options->fit) {
                EXPECT_NEAR(shown.minY(), frame.minY(), 0.5) << c.name;
            }
        } else {
            // A paged field holds just the current spread, so the view has to start at the top of
            // that field, even when zoomed.
            EXPECT_DOUBLE_EQ(shown.minY(), 0) << c.name;
        }
    }
}

// The layout comes from the PDF catalog here, not from options, so this covers the state of the
// window before apply() is called.
TEST_F(PageViewTestWindowTest, ContinuousFirstScreenShowsTheTopMargin) {
    for (const char* layout : {"/OneColumn", "/TwoColumnLeft", "/TwoColumnRight"}) {
        const auto window = open([layout](QPDF& pdf) {
            pdf.getRoot().replaceKey("/PageLayout", QPDFObjectHandle::newName(layout));
        });
        const ImageFieldView& view = window->pageView();
        ASSERT_EQ(view.layoutMode(), ImageFieldLayoutModeContinuous) << layout;
        const RectD first = frameOf(*window, 0);
        // Without a margin above page 0, the next check could not tell the top of the field from
        // the top of the page.
        ASSERT_GT(first.minY(), 0) << layout;
        // The field starts with the margin, and the first screen shows it.
        EXPECT_DOUBLE_EQ(visible(*window).minY(), 0) << layout;
        EXPECT_LE(visible(*window).minX(), first.minX()) << layout;
        EXPECT_EQ(view.currentPage(), 0) << layout;

        // Zooming in from there keeps the top in view.
        PageViewOptions zoom;
        // Page stays unset, so this zoom carries no request to move and the view must hold its
        // place by itself.
        zoom.zoom = 2;
        window->apply(zoom);
        EXPECT_DOUBLE_EQ(visible(*window).minY(), 0) << layout;
    }
}

}  // namespace
