// Opens a PDF in a real document window off screen (side bar with thumbnails shown, analysis
// running) and prints the milliseconds from the open call to the first page's image in the page
// view, to the images of every thumbnail in view, and to the end of the analysis, and the longest
// time the main thread went without serving its event loop (from the open call on, the open
// itself included), measured by a timer firing every millisecond. As in the viewer, the document
// is opened once the start window is up. With --links it also waits for the first page's links
// to reach the page view (for a first page that has an "Annots" array), so that what the window
// holds while it reads them counts too. With --scroll MS, once all that is there it turns the
// view continuous and, when the pages in view are drawn, scrolls down a screenful every MS
// milliseconds to the end, as a quick fling through the document does, and waits for the pages
// in view at the end to be drawn.
//   open_bench PDF [--timeout SECONDS] [--links] [--scroll MS]
// The line before the last gives the first page's pixel size and the resolution that draws a
// page of that size (for comparison with other renderers); the last line is
//   first_page_ms=N thumbnails_ms=N analysis_ms=N longest_stall_ms=N [links_ms=N]
// and with --scroll a line follows:
//   scroll_steps=N scroll_ms=N settle_ms=N pages_shown=N
// settle_ms runs from the last step to the last page in view drawn; pages_shown counts the pages
// whose image arrived while the view moved.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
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
#include "platform/detached_threads.h"
#include "platform/thread_heap.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every page in the view's visible range shows its image and none is being drawn.
bool visiblePagesDrawn(const ImageFieldView& view) {
    const PageRange range = view.visibleRange();
    if (range.length == 0) {
        return false;
    }
    for (std::size_t page = range.location; page < range.location + range.length; ++page) {
        const auto key = static_cast<long long>(page);
        if (!view.showingPages().contains(key) || view.renderingRequests().contains(key)) {
            return false;
        }
    }
    return true;
}

// A fling through the document in continuous layout, a screenful a step.
struct ScrollRun {
    enum class Phase { Waiting, Settling, Scrolling, Ending, Done };
    Phase phase = Phase::Waiting;
    std::chrono::milliseconds step{0};
    Clock::time_point started;
    Clock::time_point lastStep;
    Clock::time_point ended;
    Clock::time_point settled;
    int steps = 0;
    std::set<long long> shown;
};

}  // namespace

int main(int argc, char** argv) {
    // As the viewer does.
    qm::prepareHeapForThreads();
    double timeoutSeconds = 120;
    bool waitForLinks = false;
    ScrollRun scroll;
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
        {{"--timeout", [&](const char* value) { timeoutSeconds = std::strtod(value, nullptr); }},
         {"--scroll", [&](const char* value) {
              scroll.step = std::chrono::milliseconds(std::strtol(value, nullptr, 10));
          }}});
    if (!path || scroll.step.count() < 0) {
        std::fprintf(stderr, "usage: open_bench PDF [--timeout SECONDS] [--links] [--scroll MS]\n");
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
    auto document = std::make_unique<NormalPDFDocument>();
    if (const auto error = document->readFromPath(path)) {
        std::fprintf(stderr, "open_bench: %s\n", error->failureReason.toUtf8().constData());
        return 1;
    }
    document->makeWindowControllers({});
    PDFWindowController* const controller = document->windowController();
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
        const bool opened = firstPage && thumbnails && analysis && (links || !waitForLinks);
        if (opened && scroll.step.count() > 0 && scroll.phase != ScrollRun::Phase::Done && view) {
            qm::MagnifyingScrollView* const scroller = controller->scrollView();
            switch (scroll.phase) {
                case ScrollRun::Phase::Waiting:
                    controller->imageFieldView()->setLayoutMode(ImageFieldLayoutModeContinuous);
                    controller->imageFieldView()->reflect();
                    scroll.phase = ScrollRun::Phase::Settling;
                    break;
                case ScrollRun::Phase::Settling:
                    if (visiblePagesDrawn(*view)) {
                        scroll.started = scroll.lastStep = now;
                        scroll.phase = ScrollRun::Phase::Scrolling;
                    }
                    break;
                case ScrollRun::Phase::Scrolling:
                    for (const auto& shown : view->showingPages()) {
                        scroll.shown.insert(shown.first);
                    }
                    if (now - scroll.lastStep >= scroll.step) {
                        const qm::RectD clip = scroller->clipBounds();
                        scroller->scrollToPoint({clip.minX(), clip.minY() + clip.height()});
                        scroll.lastStep = now;
                        ++scroll.steps;
                        if (scroller->clipBounds().minY() <= clip.minY()) {
                            scroll.ended = now;
                            scroll.phase = ScrollRun::Phase::Ending;
                        }
                    }
                    break;
                case ScrollRun::Phase::Ending:
                    if (visiblePagesDrawn(*view)) {
                        scroll.settled = now;
                        scroll.phase = ScrollRun::Phase::Done;
                    }
                    break;
                case ScrollRun::Phase::Done:
                    break;
            }
        }
        const bool scrolled = scroll.step.count() == 0 || scroll.phase == ScrollRun::Phase::Done;
        if ((opened && scrolled) || elapsed() > timeoutSeconds * 1000) {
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
    if (scroll.step.count() > 0) {
        const auto span = [](Clock::time_point from, Clock::time_point to) {
            return static_cast<long long>(
                std::chrono::duration<double, std::milli>(to - from).count() + 0.5);
        };
        if (scroll.phase == ScrollRun::Phase::Done) {
            std::printf("scroll_steps=%d scroll_ms=%lld settle_ms=%lld pages_shown=%zu\n",
                        scroll.steps, span(scroll.started, scroll.ended),
                        span(scroll.ended, scroll.settled), scroll.shown.size());
        } else {
            std::printf("scroll_steps=%d scroll_ms=none settle_ms=none pages_shown=%zu\n",
                        scroll.steps, scroll.shown.size());
        }
    }
    controller->window().close();
    const bool scrolled = scroll.step.count() == 0 || scroll.phase == ScrollRun::Phase::Done;
    document.reset();
    // As the viewer ends: the document's readers may still be inside the libraries.
    return qm::endAfterDetachedThreads(
        firstPage && thumbnails && analysis && (links || !waitForLinks) && scrolled ? 0 : 1,
        std::chrono::milliseconds(500));
}
