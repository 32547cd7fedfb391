#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "display/qm_pdf_document_wrapper.h"
#include "display/render_source.h"
#include "platform/pdf_rasterizer.h"
#include "support/pdf_builder.h"

namespace {

using qm::RectD;
using qm::SizeD;
using qm::test::fillRect;
using qm::test::TestPage;

// Requests one image and waits for its completion.
QImage render(QMPDFDocumentWrapper& wrapper, long long index, RectD box, SizeD size) {
    std::promise<QImage> promise;
    auto future = promise.get_future();
    wrapper.requestImageAtPage(index, box, size, {}, nullptr, 8,
                               [&](const QImage& image) { promise.set_value(image); });
    return future.get();
}

enum class Colour { White, Red, Blue, Other };

Colour colourAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    if (r > 240 && g > 240 && b > 240) {
        return Colour::White;
    }
    if (r > 200 && g < 40 && b < 40) {
        return Colour::Red;
    }
    if (r < 40 && g < 40 && b > 200) {
        return Colour::Blue;
    }
    return Colour::Other;
}

struct Probe {
    int x, y;
    Colour colour;
};

void expectProbes(const QImage& image, std::initializer_list<Probe> probes) {
    ASSERT_FALSE(image.isNull());
    for (const Probe& p : probes) {
        EXPECT_EQ(colourAt(image, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }
}

TEST(RenderingTest, RectangleLandsAtItsPlaceWithYDown) {
    // 200 × 100 page, red square low on the left, blue square high on the right.
    TestPage page;
    page.content = fillRect({20, 10, 40, 30}, 1, 0, 0) + fillRect({150, 70, 30, 20}, 0, 0, 1);
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildPdf({page})));
    const QImage image = render(wrapper, 0, {0, 0, 200, 100}, {400, 200});
    ASSERT_EQ(image.size(), QSize(400, 200));
    // PDF (x, y) → pixel (2x, 200 − 2y).
    expectProbes(image, {{80, 150, Colour::Red},
                         {330, 40, Colour::Blue},
                         {80, 40, Colour::White},
                         {330, 150, Colour::White},
                         {0, 0, Colour::White},
                         {399, 199, Colour::White}});
}

TEST(RenderingTest, CropBoxSmallerThanMediaBox) {
    TestPage page;
    page.cropBox = RectD{100, 0, 100, 100};
    page.content = fillRect({120, 10, 20, 20}, 1, 0, 0) + fillRect({10, 10, 20, 20}, 0, 0, 1);
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildPdf({page})));
    const RectD crop = wrapper.pageTable()->at(0)->cropBox;
    ASSERT_EQ(crop, (RectD{100, 0, 100, 100}));
    const QImage image = render(wrapper, 0, crop, {100, 100});
    // Only the crop box is drawn: the red square at (20..40, 60..80), no blue anywhere.
    expectProbes(image, {{30, 80, Colour::Red}, {10, 80, Colour::White}, {80, 20, Colour::White}});
    for (int x = 0; x < 100; x += 5) {
        EXPECT_NE(colourAt(image, x, 80), Colour::Blue);
    }
}

TEST(RenderingTest, RotatedPageIsDrawnUnrotated) {
    // A marker at the top-left of the unrotated page stays at the bitmap's top-left.
    TestPage page;
    page.rotate = 90;
    page.content = fillRect({0, 80, 20, 20}, 1, 0, 0);
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildPdf({page})));
    EXPECT_EQ(wrapper.pageTable()->at(0)->rotation, 90);
    const QImage image = render(wrapper, 0, {0, 0, 200, 100}, {200, 100});
    ASSERT_EQ(image.size(), QSize(200, 100));
    expectProbes(image, {{10, 10, Colour::Red}, {190, 10, Colour::White}, {10, 90, Colour::White}});
}

TEST(RenderingTest, StretchAndPartOfPage) {
    TestPage page;
    page.content = fillRect({20, 10, 40, 30}, 1, 0, 0);
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildPdf({page})));
    // Another aspect ratio stretches: x 20..60 of 200 → 10..30 of 100.
    const QImage stretched = render(wrapper, 0, {0, 0, 200, 100}, {100, 100});
    expectProbes(stretched,
                 {{20, 80, Colour::Red}, {5, 80, Colour::White}, {35, 80, Colour::White}});
    // The red square's own box fills the whole bitmap.
    const QImage part = render(wrapper, 0, {20, 10, 40, 30}, {80, 60});
    expectProbes(part, {{1, 1, Colour::Red}, {78, 58, Colour::Red}, {40, 30, Colour::Red}});
}

TEST(RenderingTest, NoImageForUnusableSizesOrBoxes) {
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildBlankPdf(1)));
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        RectD box;
        SizeD size;
    };
    const Case cases[] = {
        {{0, 0, 200, 100}, {0, 100}},  {{0, 0, 200, 100}, {100, 0.4}},
        {{0, 0, 200, 100}, {-5, 100}}, {{0, 0, 200, 100}, {inf, 100}},
        {{0, 0, 0, 100}, {100, 100}},  // zero-area box
        {{0, 0, 200, 0}, {100, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(render(wrapper, 0, c.box, c.size).isNull())
            << c.size.width << "x" << c.size.height << " box " << c.box.width();
    }
}

TEST(RenderingTest, HugeRequestIsCappedUniformly) {
    TestPage page;
    page.content = fillRect({0, 0, 100, 100}, 1, 0, 0);
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildPdf({page})));
    const QImage image = render(wrapper, 0, {0, 0, 200, 100}, {40000, 20000});
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(image.width(), 16384);
    EXPECT_LE(static_cast<long long>(image.width()) * image.height(), 64LL * 1024 * 1024);
    EXPECT_NEAR(static_cast<double>(image.width()) / image.height(), 2.0, 0.01);
    // Left half red, right half white, at the capped scale.
    expectProbes(image, {{image.width() / 4, image.height() / 2, Colour::Red},
                         {image.width() * 3 / 4, image.height() / 2, Colour::White}});
}

TEST(RenderingTest, BrokenContentStillRendersAndTheQueueGoesOn) {
    // A broken content stream still yields an image of what could be drawn.
    TestPage broken;
    broken.content = "q 1 0 0 rg 0 0 50 50 re f BT /F1 12 Tf (x) Tj ET [ ( unbalanced";
    TestPage fine;
    fine.content = fillRect({0, 0, 200, 100}, 0, 0, 1);
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildPdf({broken, fine})));
    EXPECT_FALSE(render(wrapper, 0, {0, 0, 200, 100}, {20, 10}).isNull());
    expectProbes(render(wrapper, 1, {0, 0, 200, 100}, {20, 10}), {{10, 5, Colour::Blue}});
}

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

// A first page with `count` text notes that have no appearance: loading the page for drawing
// makes one for each, which takes a while and is not drawing yet. The second page is blue.
std::string manyNotesPdf(int count) {
    const std::vector<TestPage> pages = {
        TestPage{{0, 0, 600, 800}, {}, 0, ""},
        TestPage{{0, 0, 100, 100}, {}, 0, fillRect({0, 0, 100, 100}, 0, 0, 1)}};
    return qm::test::buildPdfWithNotes(pages, count);
}

// Enough that even a warm, optimised build is still loading them when it is stopped.
constexpr int kManyNotes = 20000;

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

// Asks `wrapper` for the slow first page of manyNotesPdf and stops it while the page loads: the
// stop returns promptly and nothing is delivered.
void expectStopWhileTheFirstPageLoads(QMPDFDocumentWrapper& wrapper) {
    std::atomic<int> calls{0};
    wrapper.requestImageAtPage(0, {0, 0, 600, 800}, {60, 80}, {}, nullptr, 8,
                               [&](const QImage&) { ++calls; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(wrapper.operations().empty()) << "the page loaded too fast";
    const auto stop = std::chrono::steady_clock::now();
    wrapper.stopAllOperations();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(1));
    EXPECT_EQ(calls, 0);
}

TEST(RenderingTest, StoppingTheQueueWhileAPageLoadsReturnsPromptlyAndDeliversNothing) {
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(manyNotesPdf(kManyNotes)));
    expectStopWhileTheFirstPageLoads(wrapper);
    EXPECT_TRUE(wrapper.operations().empty());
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

// Pages with text in Helvetica beside coloured squares, in the shapes whose own transform
// differs: plain, cropped off its origin, and turned each way.
std::string readAheadPdf() {
    const std::string marks = fillRect({10, 10, 30, 20}, 1, 0, 0) +
                              fillRect({150, 60, 40, 30}, 0, 0, 1) +
                              "BT /F1 14 Tf 1 0 0 1 45 40 Tm (Read ahead Wg) Tj ET\n";
    std::vector<TestPage> pages;
    pages.push_back(TestPage{{0, 0, 200, 100}, {}, 0, marks});
    pages.push_back(TestPage{{0, 0, 200, 100}, RectD{5, 8, 180, 85}, 0, marks});
    for (const int rotate : {90, 180, 270}) {
        pages.push_back(TestPage{{0, 0, 200, 100}, RectD{5, 8, 180, 85}, rotate, marks});
    }
    return qm::test::buildPdf(pages, [](QPDF& pdf) {
        QPDFObjectHandle font =
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            page.replaceKey("/Resources", resources);
        }
    });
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

// A wrapper drawing from a source whose first page is being read ahead draws every page, and
// stopping it while that reading is still loading the page returns at once.
TEST(RenderingTest, TheFirstPageReadAheadServesTheWrappersDrawings) {
    {
        const auto provider = qm::test::memoryProvider(readAheadPdf());
        const auto source = std::make_shared<RenderSource>(provider);
        ASSERT_TRUE(RenderSource::prepareAhead(source, 0));
        // One reading at a time.
        EXPECT_FALSE(RenderSource::prepareAhead(source, 0));
        QMPDFDocumentWrapper wrapper(provider, nullptr, source);
        expectProbes(render(wrapper, 0, {0, 0, 200, 100}, {200, 100}),
                     {{20, 80, Colour::Red}, {170, 20, Colour::Blue}, {100, 95, Colour::White}});
        expectProbes(render(wrapper, 1, {5, 8, 180, 85}, {180, 85}),
                     {{15, 72, Colour::Red}, {165, 12, Colour::Blue}, {100, 80, Colour::White}});
        // Opened already: nothing more to read ahead.
        EXPECT_FALSE(RenderSource::prepareAhead(source, 0));
    }
    {
        const auto provider = qm::test::memoryProvider(manyNotesPdf(kManyNotes));
        const auto source = std::make_shared<RenderSource>(provider);
        ASSERT_TRUE(RenderSource::prepareAhead(source, 0));
        QMPDFDocumentWrapper wrapper(provider, nullptr, source);
        expectStopWhileTheFirstPageLoads(wrapper);
        // The stopped reading left the page to be drawn directly.
        expectProbes(render(wrapper, 1, {0, 0, 100, 100}, {10, 10}), {{5, 5, Colour::Blue}});
    }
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
