#include "display/page_view_test_window.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "image_field_view_fakes.h"
#include "support/qt_application.h"

namespace {

using qm::RectD;
using qm::test::FakeWrapper;
using qm::test::pagesOf;

class PageViewTestWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { qm::test::ensureApplication(); }

    // A window of 900 × 700 over five pages of 600 × 800 points; `edit` changes the catalog.
    std::unique_ptr<PageViewTestWindow> open(const std::function<void(QPDF&)>& edit = {}) {
        auto window = std::make_unique<PageViewTestWindow>(
            std::make_shared<FakeWrapper>(qm::test::buildPdf(pagesOf(5), edit)), executor, &center);
        window->resize(900, 700);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    static RectD visible(const PageViewTestWindow& window) {
        return window.pageView().host()->visibleRect();
    }
    static RectD frameOf(const PageViewTestWindow& window, std::size_t page) {
        return pdf::frame_at_scale(window.pageView().layout()->pages.at(page), 1.0);
    }

    std::shared_ptr<qm::ManualExecutor> executor = std::make_shared<qm::ManualExecutor>();
    qm::NotificationCenter center;
};

TEST_F(PageViewTestWindowTest, ContinuousFirstScreenShowsTheTopMargin) {
    for (const char* layout : {"/OneColumn", "/TwoColumnLeft", "/TwoColumnRight"}) {
        const auto window = open([layout](QPDF& pdf) {
            pdf.getRoot().replaceKey("/PageLayout", QPDFObjectHandle::newName(layout));
        });
        const ImageFieldView& view = window->pageView();
        ASSERT_EQ(view.layoutMode(), ImageFieldLayoutModeContinuous) << layout;
        const RectD first = frameOf(*window, 0);
        ASSERT_GT(first.minY(), 0) << layout;
        // The field starts with the margin, and the first screen shows it.
        EXPECT_DOUBLE_EQ(visible(*window).minY(), 0) << layout;
        EXPECT_LE(visible(*window).minX(), first.minX()) << layout;
        EXPECT_EQ(view.currentPage(), 0) << layout;
    }
}

}  // namespace
