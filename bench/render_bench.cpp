// Renders every page of a PDF through a document wrapper's queue and prints the time taken.
//   render_bench PDF [--dpi N] [--png DIR]   (--png also writes each page as DIR/page-<n>.png)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QString>

#include "display/qm_pdf_document_wrapper.h"
#include "platform/data_provider.h"

// One request per page is queued before any wait, so the wrapper is free to overlap the pages'
// work. The counter is atomic because the callbacks may run on other threads than this one.
int main(int argc, char** argv) {
    const char* path = nullptr;
    double dpi = 150;
    const char* pngDir = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
            dpi = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            pngDir = argv[++i];
        } else {
            path = argv[i];
        }
    }
    // strtod gives 0 for text that is no number, so "--dpi abc" ends here; the negated test also
    // turns away NaN.
    if (!path || !(dpi > 0)) {
        std::fprintf(stderr, "usage: render_bench PDF [--dpi N] [--png DIR]\n");
        return 2;
    }
    auto provider = qm::FileDataProvider::open(path);
    if (!provider) {
        std::fprintf(stderr, "render_bench: cannot open %s\n", path);
        return 1;
    }
    // The clock starts before the wrapper is made, so opening the document and getting its page
    // table count in the result.
    const auto start = std::chrono::steady_clock::now();
    QMPDFDocumentWrapper wrapper(provider);
    const long long pages = wrapper.pages();
    const auto table = wrapper.pageTable();
    std::atomic<long long> rendered{0};
    // PDF space has 72 units to the inch: at 150 dpi the scale is about 2.083, and a box 612 wide
    // becomes 1275 pixels.
    const double scale = dpi / 72.0;
    for (long long i = 0; i < pages; ++i) {
        const qm::RectD box = table->at(static_cast<std::size_t>(i))->cropBox;
        wrapper.requestImageAtPage(
            i, box, {box.width() * scale, box.height() * scale}, {}, nullptr, 8,
            [&, i](const QImage& image) {
                if (image.isNull()) {
                    return;
                }
                ++rendered;
                if (pngDir) {
                    image.save(QString("%1/page-%2.png").arg(pngDir).arg(i + 1));
                }
            });
    }
    // The callbacks hold references to locals of main, and the count is read below, so the
    // operations must end first.
    for (const auto& op : wrapper.operations()) {
        op->waitUntilFinished();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rendered != pages) {
        std::fprintf(stderr, "render_bench: %lld of %lld pages gave no image\n", pages - rendered,
                     pages);
    }
    std::printf("pages=%lld seconds=%.3f\n", pages, seconds);
    return 0;
}
