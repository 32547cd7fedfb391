// Measures the page view's costs that should follow the screen, not the document: the switch
// from page-by-page to continuous layout, a repaint of the continuous view, and the link lookup
// a mouse move makes. Each document is generated in memory with the given page count (612 × 792
// pages, each with one link), shown off screen in a 900 × 700 window at its middle page.
//   layers_bench [--pages N ...] [--repaints N] [--lookups N]
// Prints one line per document:
//   pages=N layout_switch_ms=X (cpu X) repaint_ms=X (cpu X) link_lookup_us=X
// then the repaint ratio of the largest document to the smallest. The CPU figures are the main
// thread's own time, steadier than the wall-clock ones on a busy machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>

#include "display/image_field_view_delegate.h"
#include "display/page_view_test_window.h"
#include "display/qm_pdf_document_wrapper.h"
#include "platform/data_provider.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One content stream shared by every page, one page object per page under one page-tree node.
std::string makePdf(long long pages) {
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](long long number, const std::string& body) {
        offsets.resize(static_cast<std::size_t>(number) + 1);
        offsets[static_cast<std::size_t>(number)] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    kids.reserve(static_cast<std::size_t>(pages) * 10);
    for (long long i = 0; i < pages; ++i) {
        kids += std::to_string(4 + i) + " 0 R ";
    }
    object(2, "<< /Type /Pages /MediaBox [0 0 612 792] /Count " + std::to_string(pages) +
                  " /Kids [" + kids + "] >>");
    const std::string content = "0 0 1 rg 72 700 200 20 re f";
    object(3, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                  "\nendstream");
    for (long long i = 0; i < pages; ++i) {
        object(4 + i, "<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>");
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size()) + "\n0000000000 65535 f \n";
    char line[32];
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[i]);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size()) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Every page has one link over its blue bar, to the next page.
class OneLinkPerPage final : public ImageFieldViewDelegate {
  public:
    std::shared_ptr<const std::vector<LinkAnnotation>> anntationsForPage(
        const QPDFObjectHandle& /*page*/) override {
        return links_;
    }

  private:
    const std::shared_ptr<const std::vector<LinkAnnotation>> links_ =
        std::make_shared<const std::vector<LinkAnnotation>>(std::vector<LinkAnnotation>{
            LinkAnnotation{qm::RectD{72, 700, 200, 20}, std::nullopt, 2}});
};

struct Figures {
    long long pages = 0;
    double layoutSwitchMs = 0;
    double layoutSwitchCpuMs = 0;
    double repaintMs = 0;
    double repaintCpuMs = 0;
    double linkLookupUs = 0;
};

Figures measure(long long pages, int repaints, int lookups) {
    Figures figures;
    figures.pages = pages;
    auto wrapper = std::make_shared<QMPDFDocumentWrapper>(
        std::make_shared<qm::MemoryDataProvider>(makePdf(pages)));
    if (wrapper->pages() != pages) {
        std::fprintf(stderr, "layers_bench: the generated document has %lld pages\n",
                     wrapper->pages());
        std::exit(1);
    }
    auto links = std::make_shared<OneLinkPerPage>();
    PageViewTestWindow window(wrapper);
    ImageFieldView& view = window.pageView();
    view.setDelegate(links);
    window.show();
    QCoreApplication::processEvents();

    const Clock::time_point switchStart = Clock::now();
    const double switchCpu = threadCpuMilliseconds();
    view.setLayoutMode(ImageFieldLayoutModeContinuous);
    view.reflect();
    figures.layoutSwitchMs = millisecondsSince(switchStart);
    figures.layoutSwitchCpuMs = threadCpuMilliseconds() - switchCpu;

    window.interaction().showPage(pages / 2);
    // The visible pages' images arrive, so that the repaints draw them and their links count.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const PageRange visible = view.visibleRange();
        if (visible.length > 0 && view.showingPages().size() >= visible.length) {
            break;
        }
    }

    QWidget* const surface = window.scrollView().viewport();
    surface->repaint();
    const Clock::time_point paintStart = Clock::now();
    const double paintCpu = threadCpuMilliseconds();
    for (int i = 0; i < repaints; ++i) {
        surface->repaint();
    }
    figures.repaintMs = millisecondsSince(paintStart) / std::max(1, repaints);
    figures.repaintCpuMs = (threadCpuMilliseconds() - paintCpu) / std::max(1, repaints);

    // A point on the link of the middle page.
    const pdf::pdf_page_info& middle = view.layout()->pages[static_cast<std::size_t>(pages / 2)];
    const qm::RectD frame = pdf::frame_at_scale(middle, 1.0);
    const qm::PointD onLink{frame.minX() + 100, frame.minY() + 82};
    int hits = 0;
    const Clock::time_point lookupStart = Clock::now();
    for (int i = 0; i < lookups; ++i) {
        hits += window.interaction().linkAtPoint(onLink).has_value() ? 1 : 0;
    }
    figures.linkLookupUs = millisecondsSince(lookupStart) * 1000 / std::max(1, lookups);
    if (hits != lookups) {
        std::fprintf(stderr, "layers_bench: %d of %d lookups found the link\n", hits, lookups);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long long> counts;
    int repaints = 50;
    int lookups = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pages") == 0 && i + 1 < argc) {
            counts.push_back(std::strtoll(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--repaints") == 0 && i + 1 < argc) {
            repaints = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--lookups") == 0 && i + 1 < argc) {
            lookups = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: layers_bench [--pages N ...] [--repaints N] [--lookups N]\n");
            return 2;
        }
    }
    if (counts.empty()) {
        counts = {100, 200000};
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::vector<Figures> all;
    for (const long long count : counts) {
        if (count < 1) {
            continue;
        }
        const Figures f = measure(count, repaints, lookups);
        std::printf(
            "pages=%lld layout_switch_ms=%.1f (cpu %.1f) repaint_ms=%.3f (cpu %.3f) "
            "link_lookup_us=%.1f\n",
            f.pages, f.layoutSwitchMs, f.layoutSwitchCpuMs, f.repaintMs, f.repaintCpuMs,
            f.linkLookupUs);
        std::fflush(stdout);
        all.push_back(f);
    }
    if (all.size() >= 2) {
        const auto [smallest, largest] = std::minmax_element(
            all.begin(), all.end(),
            [](const Figures& a, const Figures& b) { return a.pages < b.pages; });
        std::printf("repaint_ratio=%.2f (cpu %.2f) (pages=%lld against pages=%lld)\n",
                    largest->repaintMs / std::max(1e-9, smallest->repaintMs),
                    largest->repaintCpuMs / std::max(1e-9, smallest->repaintCpuMs), largest->pages,
                    smallest->pages);
    }
    return 0;
}
