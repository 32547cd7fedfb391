// Opens a PDF in a real document window off screen (side bar with thumbnails shown, analysis
// running) and prints the milliseconds from the open call to the first page's image in the page
// view, to the images of every thumbnail in view, and to the end of the analysis, and the longest
// time the main thread went without serving its event loop (from the open call on, the open
// itself included), measured by a timer firing every millisecond. As in the viewer, the document
// is opened once the start window is up. With --links it also waits for the first page's links
// to reach the page view (for a first page that has an "Annots" array), so that what the window
// holds while it reads them counts too.
//   open_bench PDF [--timeout SECONDS] [--links]
// The line before the last gives the first page's pixel size and the resolution that draws a
// page of that size (for comparison with other renderers); the last line is
//   first_page_ms=N thumbnails_ms=N analysis_ms=N longest_stall_ms=N [links_ms=N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "application/document/normal_pdf_document.h"
#include "application/shell/start_window.h"
#include "application/thumbnails/thumbnails_view_controller.h"
#include "bench_window.h"
#include "display/page_layer.h"
#include "display/qm_pdf_document_wrapper.h"
#include "platform/thread_heap.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    // As the viewer does.
    qm::prepareHeapForThreads();
    double timeoutSeconds = 120;
    bool waitForLinks = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--links") == 0) {
            waitForLinks = true;
        } else {
            arguments.push_back(argv[i]);
        }
    }
    const char* const path = qm::bench::parseArguments(
        static_cast<int>(arguments.size()), arguments.data(),
        {{"--timeout", [&](const char* value) { timeoutSeconds = std::strtod(value, nullptr); }}});
    if (!path) {
        std::fprintf(stderr, "usage: open_bench PDF [--timeout SECONDS] [--links]\n");
        return 2;
    }
    qm::bench::useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    // The viewer shows its start window before any document: what it loads once per process
    // (fonts, say) is loaded before the open call.
    qm::StartWindow startWindow([] {});
    startWindow.show();
    startWindow.repaint();
    QCoreApplication::processEvents();

    const Clock::time_point start = Clock::now();
    NormalPDFDocument document;
    if (const auto error = document.readFromPath(path)) {
        std::fprintf(stderr, "open_bench: %s\n", error->failureReason.toUtf8().constData());
        return 1;
    }
    document.makeWindowControllers({});
    PDFWindowController* const controller = document.windowController();
    controller->showWindow();

    std::optional<double> firstPage;
    std::optional<double> thumbnails;
    std::optional<double> analysis;
    std::optional<double> links;
    QSize firstPagePixels;
    qm::RectD firstPageBox;
    const auto elapsed = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };

    Clock::time_point lastTick = start;
    double longestStall = 0;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longestStall = std::max(longestStall,
                                std::chrono::duration<double, std::milli>(now - lastTick).count());
        lastTick = now;
        const ImageFieldView* const view = controller->imageFieldView();
        if (!firstPage && view) {
            if (const auto layer = qm::bench::firstPageLayer(*view);
                layer && !layer->contents.isNull()) {
                firstPage = elapsed();
                firstPagePixels = layer->contents.size();
                firstPageBox = layer->bounds;
            }
        }
        const ThumbnailsView* const strip = controller->thumbnailsViewController()->thumbnailView();
        if (!thumbnails && strip) {
            const auto visible = strip->itemsInRect(strip->visibleRect());
            if (!visible.empty() &&
                std::all_of(visible.begin(), visible.end(),
                            [](const auto& item) { return item->hasImage(); })) {
                thumbnails = elapsed();
            }
        }
        const auto* const generator = controller->pdfParseDocumentGenerator();
        if (!analysis && generator && generator->pdfParseDocumentOperation() &&
            generator->pdfParseDocumentOperation()->isFinished()) {
            analysis = elapsed();
        }
        if (waitForLinks && !links && view) {
            if (const auto shown = view->showingPages().find(0);
                shown != view->showingPages().end() && shown->second && shown->second->annots) {
                links = elapsed();
            }
        }
        if ((firstPage && thumbnails && analysis && (links || !waitForLinks)) ||
            elapsed() > timeoutSeconds * 1000) {
            QCoreApplication::quit();
        }
    });
    poll.start();
    QApplication::exec();

    const long long pages =
        controller->documentWrapper() ? controller->documentWrapper()->pages() : 0;
    if (firstPage && firstPageBox.width() > 0) {
        std::printf(
            "pages=%lld first_page_pixels=%dx%d page_points=%.1fx%.1f equivalent_dpi=%.2f\n", pages,
            firstPagePixels.width(), firstPagePixels.height(), firstPageBox.width(),
            firstPageBox.height(), firstPagePixels.width() / firstPageBox.width() * 72.0);
    }
    const auto ms = [](const std::optional<double>& value) {
        return value ? std::to_string(static_cast<long long>(*value + 0.5)) : std::string("none");
    };
    std::printf("first_page_ms=%s thumbnails_ms=%s analysis_ms=%s longest_stall_ms=%s",
                ms(firstPage).c_str(), ms(thumbnails).c_str(), ms(analysis).c_str(),
                ms(longestStall).c_str());
    if (waitForLinks) {
        std::printf(" links_ms=%s", ms(links).c_str());
    }
    std::printf("\n");
    controller->window().close();
    return firstPage && thumbnails && analysis && (links || !waitForLinks) ? 0 : 1;
}
