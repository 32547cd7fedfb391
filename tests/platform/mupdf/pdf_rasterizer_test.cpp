#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/mupdf/pdf_rasterizer.h"
#include "support/colour_probes.h"
#include "support/pdf_builder.h"
#include "support/rendering_fixtures.h"

namespace {

using qm::RectD;
using qm::test::Colour;
using qm::test::colourAt;
using qm::test::expectProbes;
using qm::test::fillRect;
using qm::test::kManyNotes;
using qm::test::manyNotesPdf;
using qm::test::readAheadPdf;
using qm::test::TestPage;

TEST(RasterizerTest, AbortedCookieGivesNoImage) {
    TestPage page;
    page.content = fillRect({0, 0, 100, 100}, 1, 0, 0);
    auto rasterizer = qm::PdfRasterizer::open(qm::test::memoryProvider(qm::test::buildPdf({page})));
    ASSERT_TRUE(rasterizer);
    EXPECT_EQ(rasterizer->pageCount(), 1);
    qm::RenderCookie cookie;
    EXPECT_FALSE(rasterizer->render(0, {0, 0, 200, 100}, 20, 10, 0.1, 0.1, &cookie).isNull());
    cookie.abort();
    EXPECT_TRUE(rasterizer->render(0, {0, 0, 200, 100}, 20, 10, 0.1, 0.1, &cookie).isNull());
    EXPECT_TRUE(rasterizer->render(1, {0, 0, 200, 100}, 20, 10, 0.1, 0.1, nullptr).isNull());
    EXPECT_EQ(qm::PdfRasterizer::open(qm::test::memoryProvider("not a pdf")), nullptr);
}

TEST(RasterizerTest, AnAbortStopsAPageThatIsStillLoading) {
    auto rasterizer = qm::PdfRasterizer::open(qm::test::memoryProvider(manyNotesPdf(kManyNotes)));
    ASSERT_TRUE(rasterizer);
    qm::RenderCookie cookie;
    auto drawn = std::async(std::launch::async, [&] {
        return rasterizer->render(0, {0, 0, 600, 800}, 60, 80, 0.1, 0.1, &cookie);
    });
    ASSERT_EQ(drawn.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the page loaded too fast to be stopped while loading";
    const auto aborted = std::chrono::steady_clock::now();
    cookie.abort();
    const QImage image = drawn.get();
    EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::seconds(1));
    EXPECT_TRUE(image.isNull());

    // The rasteriser goes on drawing with a fresh cookie.
    qm::RenderCookie fresh;
    expectProbes(rasterizer->render(1, {0, 0, 100, 100}, 10, 10, 0.1, 0.1, &fresh),
                 {{5, 5, Colour::Blue}});
}

// Forms drawing the next form `fan` times, `levels` deep: fan^levels small fills, more than a
// drawing does within a short budget.
std::string fanOutPdf(const std::string& before, const std::string& after, int levels, int fan) {
    return qm::test::buildPdf({TestPage{{0, 0, 100, 100}, {}, 0, ""}}, [&](QPDF& pdf) {
        QPDFObjectHandle next;
        for (int level = 0; level < levels; ++level) {
            std::string data;
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            if (next.isInitialized()) {
                for (int i = 0; i < fan; ++i) {
                    data += "q 1 0 0 1 " + std::to_string(i % 3) + " 0 cm /X Do Q ";
                }
                QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
                xobjects.replaceKey("/X", next);
                resources.replaceKey("/XObject", xobjects);
            } else {
                data = "0 0 1 rg 0 0 5 5 re f";
            }
            QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, data);
            form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 100]"));
            form.getDict().replaceKey("/Resources", resources);
            next = form;
        }
        QPDFObjectHandle page = pdf.getAllPages().at(0);
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/X", next);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents",
                        QPDFObjectHandle::newStream(&pdf, before + " q /X Do Q " + after));
    });
}

TEST(RasterizerTest, ADrawingPastItsTimeBudgetGivesWhatWasDrawn) {
    // Red first, blue last: a drawing stopped in the forms shows red.
    const std::string bytes =
        fanOutPdf(fillRect({0, 0, 100, 100}, 1, 0, 0), fillRect({0, 0, 100, 100}, 0, 0, 1), 7, 10);
    auto rasterizer = qm::PdfRasterizer::open(qm::test::memoryProvider(bytes));
    ASSERT_TRUE(rasterizer);
    rasterizer->setTimeBudget(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    qm::RenderCookie cookie;
    const QImage image = rasterizer->render(0, {0, 0, 100, 100}, 40, 40, 0.4, 0.4, &cookie);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(cookie.aborted());
    expectProbes(image, {{30, 20, Colour::Red}});

    // The budget is per drawing: the same cookie draws a quick page in full afterwards.
    TestPage quick;
    quick.content = fillRect({0, 0, 100, 100}, 0, 0, 1);
    auto second = qm::PdfRasterizer::open(qm::test::memoryProvider(qm::test::buildPdf({quick})));
    ASSERT_TRUE(second);
    second->setTimeBudget(std::chrono::milliseconds(2000));
    expectProbes(second->render(0, {0, 0, 200, 100}, 20, 10, 0.1, 0.1, &cookie),
                 {{5, 5, Colour::Blue}});
}

// An image of `side`² RGB pixels drawn over the page between `before` and `after`.
std::string imagePagePdf(const std::string& before, const std::string& after, int side) {
    return qm::test::buildPdf({TestPage{{0, 0, 100, 100}, {}, 0, ""}}, [&](QPDF& pdf) {
        QPDFObjectHandle image = QPDFObjectHandle::newStream(
            &pdf, std::string(static_cast<std::size_t>(side) * side * 3, '\x80'));
        QPDFObjectHandle dict = image.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(side));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(side));
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        QPDFObjectHandle page = pdf.getAllPages().at(0);
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im", image);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                         &pdf, before + " q 100 0 0 100 0 0 cm /Im Do Q " + after));
    });
}

// An image the rasteriser's memory cannot hold raises an error out of the drawing.
TEST(RasterizerTest, AnErrorMidPageKeepsWhatWasDrawn) {
    // Red below the image, blue over the lower half after it.
    const std::string bytes =
        imagePagePdf(fillRect({0, 0, 100, 100}, 1, 0, 0), fillRect({0, 0, 100, 50}, 0, 0, 1), 300);
    auto rasterizer = qm::PdfRasterizer::open(qm::test::memoryProvider(bytes));
    ASSERT_TRUE(rasterizer);
    // Drawn large, so that the image is decoded in full.
    const QImage full = rasterizer->render(0, {0, 0, 100, 100}, 1000, 1000, 10, 10, nullptr);
    expectProbes(full, {{500, 50, Colour::Other}, {500, 950, Colour::Blue}});

    auto starved = qm::PdfRasterizer::open(qm::test::memoryProvider(bytes));
    ASSERT_TRUE(starved);
    starved->setMemoryLimit(std::size_t{1} << 20);
    const QImage partial = starved->render(0, {0, 0, 100, 100}, 1000, 1000, 10, 10, nullptr);
    expectProbes(partial, {{500, 50, Colour::Red}, {500, 950, Colour::Red}});
}

// Glyphs of one text object with one font and size join one run, which MuPDF grows by a fixed
// step: a page of 200,000 such glyphs draws in full well within its budget.
TEST(RasterizerTest, APageOfOneLongTextRunDrawsInFull) {
    std::string content = "BT /F1 0.5 Tf\n";
    for (int i = 0; i < 20000; ++i) {
        content += "1 0 0 1 " + std::to_string(i % 100) + " " + std::to_string(i / 200) +
                   " Tm (abcdefghij) Tj\n";
    }
    content += "ET " + fillRect({0, 0, 100, 50}, 0, 0, 1);
    const std::string bytes =
        qm::test::buildPdf({TestPage{{0, 0, 100, 100}, {}, 0, content}}, [](QPDF& pdf) {
            QPDFObjectHandle font =
                QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
            QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/Font", fonts);
            QPDFObjectHandle page = pdf.getAllPages().at(0);
            page.replaceKey("/Resources", resources);
        });
    auto rasterizer = qm::PdfRasterizer::open(qm::test::memoryProvider(bytes));
    ASSERT_TRUE(rasterizer);
    rasterizer->setTimeBudget(std::chrono::milliseconds(3000));
    qm::RenderCookie cookie;
    const QImage image = rasterizer->render(0, {0, 0, 100, 100}, 100, 100, 1, 1, &cookie);
    // The blue drawn after the text is there: the drawing was not cut short.
    expectProbes(image, {{50, 90, Colour::Blue}});
}

// A page read ahead is drawn from what was read: at any box and size it gives the pixels a
// direct drawing gives, and so does a later drawing of it once another page was drawn.
TEST(RasterizerTest, APageReadAheadDrawsAsADirectDrawing) {
    const std::string bytes = readAheadPdf();
    auto direct = qm::PdfRasterizer::open(qm::test::memoryProvider(bytes));
    ASSERT_TRUE(direct);
    struct Drawing {
        RectD box;
        int width, height;
    };
    const Drawing drawings[] = {
        {{0, 0, 200, 100}, 400, 200}, {{5, 8, 180, 85}, 90, 43}, {{40, 30, 60, 30}, 240, 90}};
    for (int page = 0; page < direct->pageCount(); ++page) {
        SCOPED_TRACE(page);
        auto ahead = qm::PdfRasterizer::open(qm::test::memoryProvider(bytes));
        ASSERT_TRUE(ahead);
        ASSERT_TRUE(ahead->prepare(page, nullptr));
        for (const Drawing& d : drawings) {
            const double sx = d.width / d.box.width(), sy = d.height / d.box.height();
            const QImage expected = direct->render(page, d.box, d.width, d.height, sx, sy, nullptr);
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(ahead->render(page, d.box, d.width, d.height, sx, sy, nullptr), expected)
                << d.width << "x" << d.height;
        }
        const int other = (page + 1) % direct->pageCount();
        EXPECT_FALSE(ahead->render(other, {0, 0, 200, 100}, 20, 10, 0.1, 0.1, nullptr).isNull());
        EXPECT_EQ(ahead->render(page, {0, 0, 200, 100}, 400, 200, 2, 2, nullptr),
                  direct->render(page, {0, 0, 200, 100}, 400, 200, 2, 2, nullptr));
    }
    // Nothing is read for a page the document does not have or after a stop.
    EXPECT_FALSE(direct->prepare(direct->pageCount(), nullptr));
    EXPECT_FALSE(direct->prepare(-1, nullptr));
    qm::RenderCookie stopped;
    stopped.abort();
    EXPECT_FALSE(direct->prepare(0, &stopped));
    EXPECT_FALSE(direct->render(0, {0, 0, 200, 100}, 20, 10, 0.1, 0.1, nullptr).isNull());
}

// Large bitmaps live in pages of their own: the pixels stay with the image and its copies,
// whatever becomes of the rasteriser, and are let go with the last copy.
TEST(RasterizerTest, ALargeBitmapOutlivesItsRasteriser) {
    TestPage page;
    page.content = fillRect({20, 10, 40, 30}, 1, 0, 0);
    const std::string bytes = qm::test::buildPdf({page});
    struct Size {
        int width, height;
    };
    // Below and above the size that gets its own pages; one narrow and tall.
    for (const Size size : {Size{40, 20}, Size{800, 400}, Size{10, 50000}, Size{1200, 600}}) {
        SCOPED_TRACE(size.width);
        QImage kept;
        {
            auto rasterizer = qm::PdfRasterizer::open(qm::test::memoryProvider(bytes));
            ASSERT_TRUE(rasterizer);
            const QImage drawn =
                rasterizer->render(0, {0, 0, 200, 100}, size.width, size.height, size.width / 200.0,
                                   size.height / 100.0, nullptr);
            ASSERT_EQ(drawn.size(), QSize(size.width, size.height));
            kept = drawn;
        }
        const QImage copy = kept;
        kept = QImage();
        // PDF (40, 25), inside the red square, and (150, 80), outside it.
        EXPECT_EQ(colourAt(copy, size.width * 40 / 200, size.height * 75 / 100), Colour::Red);
        EXPECT_EQ(colourAt(copy, size.width * 150 / 200, size.height * 20 / 100), Colour::White);
        // Drawing on the image changes only it.
        QImage changed = copy;
        changed.fill(Qt::blue);
        EXPECT_EQ(colourAt(copy, size.width * 40 / 200, size.height * 75 / 100), Colour::Red);
    }
}

}  // namespace
