#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "display/qm_pdf_document_wrapper.h"
#include "display/render_source.h"
#include "support/colour_probes.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"
#include "support/rendering_fixtures.h"
#include "support/watched_provider.h"

namespace {

using qm::RectD;
using qm::SizeD;
using qm::test::Colour;
using qm::test::colourAt;
using qm::test::expectProbes;
using qm::test::fillRect;
using qm::test::kManyNotes;
using qm::test::manyNotesPdf;
using qm::test::readAheadPdf;
using qm::test::TestPage;

// Requests one image and waits for its completion.
QImage render(QMPDFDocumentWrapper& wrapper, long long index, RectD box, SizeD size) {
    std::promise<QImage> promise;
    auto future = promise.get_future();
    wrapper.requestImageAtPage(index, box, size, {}, nullptr, 8,
                               [&](const QImage& image) { promise.set_value(image); });
    return future.get();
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

// A first page whose font has a /Widths array of `count` numbers, which MuPDF reads whole before
// drawing; a second page that is blue. `array` is where the array lies.
std::string giantArrayPdf(int count, std::uint64_t& arrayFrom, std::uint64_t& arrayTo) {
    std::string widths = "[";
    for (int i = 0; i < count; ++i) {
        widths += "500 ";
    }
    widths += "]";
    const std::string bytes = qm::test::writeRawPdf(
        {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
         {2, "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>"},
         {3,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R "
          "/Resources << /Font << /F1 4 0 R >> >> >>"},
         {4,
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 0 /LastChar 255 "
          "/Widths 5 0 R >>"},
         {5, widths},
         {6, qm::test::pdfStream("", "BT /F1 24 Tf 10 50 Td (Wide) Tj ET")},
         {7, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 8 0 R >>"},
         {8, qm::test::pdfStream("", fillRect({0, 0, 100, 100}, 0, 0, 1))}},
        "/Root 1 0 R");
    arrayFrom = bytes.find("\n5 0 obj");
    arrayTo = bytes.find("\n6 0 obj");
    return bytes;
}

// Stopping the first page's reading ahead while MuPDF reads a giant array returns promptly,
// without reading the rest of the array, and the pages still draw afterwards.
TEST(RenderingTest, StoppingAReadAheadInAGiantArrayReturnsPromptly) {
    std::uint64_t arrayFrom = 0;
    std::uint64_t arrayTo = 0;
    const auto provider =
        std::make_shared<qm::test::WatchedProvider>(giantArrayPdf(600000, arrayFrom, arrayTo));
    // Held well inside the array, away from its end, near which the file's end is read first.
    provider->shut(arrayFrom + 256 * 1024, arrayTo - 256 * 1024);
    const auto source = std::make_shared<RenderSource>(provider);
    ASSERT_TRUE(RenderSource::prepareAhead(source, 0));
    ASSERT_TRUE(provider->waitForHeldRead(std::chrono::seconds(20)));
    const auto stop = std::chrono::steady_clock::now();
    source->stopPreparing();
    // The read under way ends; any further one would be held again.
    provider->passOne();
    auto rasterizer = std::async(std::launch::async, [&] { return source->rasterizer(); });
    const bool returned = rasterizer.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the reading went on after its stop";
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(1));
    provider->open();
    qm::PdfRasterizer* const opened = rasterizer.get();
    ASSERT_NE(opened, nullptr);
    expectProbes(opened->render(1, {0, 0, 100, 100}, 10, 10, 0.1, 0.1, nullptr),
                 {{5, 5, Colour::Blue}});
}

}  // namespace
