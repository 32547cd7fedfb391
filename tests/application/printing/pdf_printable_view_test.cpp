/*
 * Checks how a page is prepared for paper and then painted. rectForPage takes a page number
 * counted from 1, works out its size, turn and trim box, and leaves the results in the view for
 * the accessors and drawRect. It therefore has to run before drawRect, which is given no page
 * number, and again after a setting changes.
 */
#include "application/printing/pdf_printable_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <map>
#include <vector>

#include "support/pdf_builder.h"
#include "support/qt_application.h"

namespace {

using qm::RectD;

const PrintPaper kA4Portrait{{595, 842}, qm::PaperOrientation::Portrait};

std::string pages() {
    std::vector<qm::test::TestPage> list(3);
    list[0].mediaBox = {0, 0, 200, 300};
    list[1].mediaBox = {0, 0, 200, 300};
    list[1].rotate = 90;
    list[2].mediaBox = {0, 0, 400, 400};
    return qm::test::buildPdf(list, [](QPDF& pdf) {
        QPDFObjectHandle page = pdf.getAllPages().at(2);
        // The array holds two corners, so the box is 100 wide and 200 high with its origin at (10,
        // 20). Page 3 has index 2 here.
        page.replaceKey("/TrimBox", QPDFObjectHandle::parse("[10 20 110 220]"));
    });
}

TEST(PDFPrintableViewTest, PreparesEachPageFromItsTrimBoxAndDisplayedRotation) {
    PDFPrintableView view(qm::test::memoryProvider(pages()), std::map<long long, int>{{1, 270}});
    EXPECT_EQ(view.knowsPageRange(), 3);
    view.setIsAutoRotate(false);

    // The window shows page 1 at 270.
    EXPECT_EQ(view.rectForPage(1, kA4Portrait), (RectD{0, 0, 300, 200}));
    EXPECT_EQ(view.preparedLayout().drawRotation, 270);
    EXPECT_EQ(view.preparedTrimBox(), (RectD{0, 0, 200, 300}));
    // Page 2 is not in the window's table: its own /Rotate.
    EXPECT_EQ(view.rectForPage(2, kA4Portrait), (RectD{0, 0, 300, 200}));
    EXPECT_EQ(view.preparedLayout().drawRotation, 90);
    // The rectangle takes only the trim box's size and starts at zero; the offset (10, 20) stays
    // in preparedTrimBox.
    EXPECT_EQ(view.rectForPage(3, kA4Portrait), (RectD{0, 0, 100, 200}));
    EXPECT_EQ(view.preparedTrimBox(), (RectD{10, 20, 100, 200}));

    view.setIsAutoRotate(true);
    view.setScalingFactor(2.0);
    // Shown at 270 the page is 300 × 200, which does not suit portrait paper, so it is turned by
    // another 90 and stands upright at 200 × 300. Scaling by 2 gives 400 × 600, while realPageSize
    // stays unscaled.
    EXPECT_EQ(view.rectForPage(1, kA4Portrait), (RectD{0, 0, 400, 600}));
    EXPECT_EQ(view.printPageRotate(), 90);
    EXPECT_EQ(view.scale(), 2.0);
    EXPECT_EQ(view.realPageSize(), (qm::SizeD{200, 300}));

    // A page the document does not have prepares blank.
    for (const long long missing : {0LL, 4LL, -1LL}) {
        EXPECT_TRUE(view.rectForPage(missing, kA4Portrait).isEmpty());
        EXPECT_TRUE(view.preparedLayout().blank);
        // The trim box of the page prepared before must not linger.
        EXPECT_FALSE(view.preparedTrimBox().has_value());
    }
}

TEST(PDFPrintableViewTest, DrawsThePageImageTurnedAndWhiteWithoutOne) {
    qm::test::ensureApplication();
    PDFPrintableView view(qm::test::memoryProvider(pages()), std::nullopt);
    view.setIsAutoRotate(false);
    // Page 2 shows at 90: 300 × 200 on the sheet.
    const RectD rect = view.rectForPage(2, kA4Portrait);
    ASSERT_EQ(rect, (RectD{0, 0, 300, 200}));
    // Covers x from 50 to 350 and y from 40 to 240, leaving a grey margin on every side.
    const RectD placed{50, 40, 300, 200};

    // The unturned page: left half red, right half blue.
    QImage page(20, 30, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            page.setPixel(x, y, x < 10 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        }
    }
    struct Case {
        const char* what;
        QImage image;
        QRgb top, bottom, outside;
    };
    const Case cases[] = {
        // Turned clockwise, the page's left half comes on top.
        {"image", page, qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(128, 128, 128)},
        {"no image: white", QImage(), qRgb(255, 255, 255), qRgb(255, 255, 255),
         qRgb(128, 128, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage sheet(400, 300, QImage::Format_RGB32);
        sheet.fill(qRgb(128, 128, 128));
        {
            // The painter has to finish before the sheet's pixels are read, hence the block.
            QPainter painter(&sheet);
            view.drawRect(painter, placed, c.image);
        }
        EXPECT_EQ(sheet.pixel(200, 60), c.top);
        EXPECT_EQ(sheet.pixel(200, 220), c.bottom);
        // In the turned image the colours meet at y = 140, so this point is compared with a fixed
        // colour only in the white case.
        EXPECT_EQ(sheet.pixel(60, 140), c.top == c.bottom ? c.top : sheet.pixel(60, 140));
        // Both corner points lie outside the placed rectangle and must keep the grey fill.
        EXPECT_EQ(sheet.pixel(20, 20), c.outside);
        EXPECT_EQ(sheet.pixel(380, 280), c.outside);
    }
}

}  // namespace
