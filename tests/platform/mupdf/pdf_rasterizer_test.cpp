#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mupdf/pdf_rasterizer.h"
#include "support/colour_probes.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"
#include "support/rendering_fixtures.h"
#include "support/tiny_truetype.h"
#include "support/watched_provider.h"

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
// A second page of `quick` content follows when it is given.
std::string fanOutPdf(const std::string& before, const std::string& after, int levels, int fan,
                      const std::string& quick = "") {
    std::vector<TestPage> pages = {TestPage{{0, 0, 100, 100}, {}, 0, ""}};
    if (!quick.empty()) {
        pages.push_back(TestPage{{0, 0, 100, 100}, {}, 0, quick});
    }
    return qm::test::buildPdf(pages, [&](QPDF& pdf) {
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

// The bytes of a stream object's data in `bytes`.
struct Span {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
};

Span streamDataOf(const std::string& bytes, int number) {
    const std::size_t object = bytes.find("\n" + std::to_string(number) + " 0 obj");
    const std::size_t data = bytes.find("stream\n", object) + 7;
    return {data, bytes.find("endstream", data)};
}

// Two pages that show text in an embedded font and a red image, the second with `links` link
// annotations, which loading it for drawing reads one by one.
struct SharedResourcesPdf {
    std::string bytes;
    Span font;
    Span image;
    // The link annotations.
    Span links;
};

SharedResourcesPdf sharedResourcesPdf(int links) {
    constexpr int kFirstLink = 100;
    constexpr int kImageSide = 200;
    std::string kids;
    std::string annots;
    std::map<int, std::string> objects;
    for (int i = 0; i < links; ++i) {
        const int x = i % 190;
        objects[kFirstLink + i] = "<< /Type /Annot /Subtype /Link /Rect [" + std::to_string(x) +
                                  " 90 " + std::to_string(x + 5) +
                                  " 95] /Border [0 0 0] /A << /S /URI /URI (https://example.org/" +
                                  std::to_string(i) + ") >> >>";
        annots += std::to_string(kFirstLink + i) + " 0 R ";
    }
    const std::string resources = "/Resources << /Font << /F1 6 0 R >> /XObject << /Im 9 0 R >> >>";
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>";
    objects[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R " + resources + " >>";
    objects[4] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R " +
                 resources + " /Annots [" + annots + "] >>";
    objects[5] =
        qm::test::pdfStream("", "BT /F1 12 Tf 10 50 Td (ABC) Tj ET q 100 0 0 80 90 10 cm /Im Do Q");
    objects[6] =
        "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Tiny /FirstChar 65 /LastChar 67 "
        "/Widths [500 500 500] /FontDescriptor 7 0 R >>";
    objects[7] =
        "<< /Type /FontDescriptor /FontName /ABCDEF+Tiny /Flags 32 /FontBBox [0 0 1000 1000] "
        "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 8 0 R >>";
    qm::test::TinyTrueType tiny;
    tiny.unicode = {{'A', 1}, {'B', 2}, {'C', 3}};
    objects[8] = qm::test::pdfStream("", qm::test::writeTinyTrueType(tiny));
    std::string red;
    for (int i = 0; i < kImageSide * kImageSide; ++i) {
        red += "\xFF";
        red += '\0';
        red += '\0';
    }
    objects[9] = qm::test::pdfStream(
        "/Type /XObject /Subtype /Image /Width " + std::to_string(kImageSide) + " /Height " +
            std::to_string(kImageSide) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
        red);
    SharedResourcesPdf pdf;
    pdf.bytes = qm::test::writeRawPdf(objects, "/Root 1 0 R");
    pdf.font = streamDataOf(pdf.bytes, 8);
    pdf.image = streamDataOf(pdf.bytes, 9);
    pdf.links = {pdf.bytes.find("\n" + std::to_string(kFirstLink) + " 0 obj"),
                 pdf.bytes.find("\nxref")};
    return pdf;
}

// A drawing stopped while its page loads gives nothing and leaves what the rasteriser holds of
// the document's fonts and images: drawing that page afterwards reads neither again.
TEST(RasterizerTest, ADrawingStoppedWhileItsPageLoadsLeavesFontsAndImagesLoaded) {
    const SharedResourcesPdf pdf = sharedResourcesPdf(3000);
    const auto provider = std::make_shared<qm::test::WatchedProvider>(pdf.bytes);
    auto rasterizer = qm::PdfRasterizer::open(provider);
    ASSERT_TRUE(rasterizer);
    const auto drawPage = [&](int page, qm::RenderCookie* cookie) {
        return rasterizer->render(page, {0, 0, 200, 100}, 400, 200, 2, 2, cookie);
    };
    // PDF (140, 50) lies in the image, (20, 20) outside it.
    const std::initializer_list<qm::test::Probe> probes = {{280, 100, Colour::Red},
                                                           {40, 160, Colour::White}};
    expectProbes(drawPage(0, nullptr), probes);
    ASSERT_GT(provider->readsIn(pdf.font.from, pdf.font.to), 0) << "the font was not read";
    ASSERT_GT(provider->readsIn(pdf.image.from, pdf.image.to), 0) << "the image was not read";

    // The second page's links are read as it loads: stopped there.
    provider->shut(pdf.links.from, pdf.links.to);
    qm::RenderCookie cookie;
    auto stopped = std::async(std::launch::async, [&] { return drawPage(1, &cookie); });
    ASSERT_TRUE(provider->waitForHeldRead(std::chrono::seconds(20)));
    cookie.abort();
    provider->open();
    EXPECT_TRUE(stopped.get().isNull());

    provider->forgetReads();
    expectProbes(drawPage(1, nullptr), probes);
    EXPECT_EQ(provider->readsIn(pdf.font.from, pdf.font.to), 0);
    EXPECT_EQ(provider->readsIn(pdf.image.from, pdf.image.to), 0);
}

// The time budget of one drawing does not carry over to the next: a short budget after a long
// one still stops its drawing, and a long one after a short one lets a drawing finish.
TEST(RasterizerTest, EachDrawingRunsOnItsOwnBudget) {
    // The first page draws red first and blue last, in between more than a short budget allows;
    // the second is blue at once.
    const std::string bytes =
        fanOutPdf(fillRect({0, 0, 100, 100}, 1, 0, 0), fillRect({0, 0, 100, 100}, 0, 0, 1), 7, 10,
                  fillRect({0, 0, 100, 100}, 0, 0, 1));
    auto rasterizer = qm::PdfRasterizer::open(qm::test::memoryProvider(bytes));
    ASSERT_TRUE(rasterizer);
    struct Drawing {
        std::chrono::milliseconds budget;
        int page;
        Colour colour;
    };
    const Drawing drawings[] = {{std::chrono::seconds(60), 1, Colour::Blue},
                                {std::chrono::milliseconds(50), 0, Colour::Red},
                                {std::chrono::seconds(60), 1, Colour::Blue},
                                {std::chrono::milliseconds(50), 0, Colour::Red}};
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.budget.count());
        rasterizer->setTimeBudget(d.budget);
        qm::RenderCookie cookie;
        const auto start = std::chrono::steady_clock::now();
        const QImage image =
            rasterizer->render(d.page, {0, 0, 100, 100}, 40, 40, 0.4, 0.4, &cookie);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        expectProbes(image, {{30, 20, d.colour}});
    }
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

// Faults the calling thread has taken so far.
long faultsSoFar() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// A drawing that follows another of its size draws on the memory the other's image gave back:
// it takes far fewer faults than its bitmap has pages.
TEST(RasterizerTest, ADrawingAfterAnotherOfItsSizeTakesNoFaultPerPageOfItsBitmap) {
    TestPage page;
    page.content = fillRect({20, 10, 40, 30}, 1, 0, 0);
    auto rasterizer = qm::PdfRasterizer::open(qm::test::memoryProvider(qm::test::buildPdf({page})));
    ASSERT_TRUE(rasterizer);
    constexpr int kWidth = 2000;
    constexpr int kHeight = 1000;
    constexpr long kBitmapPages = long{kWidth} * kHeight * 4 / 4096;
    // The first drawing loads what the page needs.
    expectProbes(rasterizer->render(0, {0, 0, 200, 100}, kWidth, kHeight, 10, 10, nullptr),
                 {{400, 750, Colour::Red}});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const long before = faultsSoFar();
        const QImage image =
            rasterizer->render(0, {0, 0, 200, 100}, kWidth, kHeight, 10, 10, nullptr);
        const long faults = faultsSoFar() - before;
        expectProbes(image, {{400, 750, Colour::Red}, {1500, 200, Colour::White}});
        EXPECT_LT(faults, kBitmapPages / 8);
    }
}

}  // namespace
