// Opens a PDF in a document window off screen as the viewer does, waits for the first page and
// the end of the analysis, closes the document and prints the process's resident memory; then
// does it again. Shows whether closing a document hands its memory back.
//   close_bench PDF [--rounds N] [--timeout SECONDS]
// Lines: `idle_mb=N` once the start window is up, then per round
//   round=R open_peak_mb=N open_ms=N closed_mb=N
// where open_peak_mb is the highest resident memory from the open to the close.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "application/document/quill_document_controller.h"
#include "application/shell/alert.h"
#include "application/shell/start_window.h"
#include "bench_window.h"
#include "display/page_layer.h"
#include "platform/detached_threads.h"
#include "platform/thread_heap.h"

namespace {

// A line of /proc/self/status in MB; -1 when absent.
long statusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':') {
            return std::strtol(line.c_str() + length + 1, nullptr, 10) / 1024;
        }
    }
    return -1;
}

// Makes VmHWM start again from the current resident memory.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

class SilentAlerts final : public qm::AlertPresenter {
  public:
    int runModal(const qm::Alert& alert) override {
        std::fprintf(stderr, "close_bench: alert: %s\n", alert.messageText.toUtf8().constData());
        return 0;
    }
};

bool firstPageShown(const ImageFieldView& view) {
    const auto layer = qm::bench::firstPageLayer(view);
    return layer && !layer->contents.isNull();
}

// Runs the event loop for `ms` milliseconds.
void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qm::prepareHeapForThreads();
    long rounds = 2;
    double timeoutSeconds = 300;
    const char* const path = qm::bench::parseArguments(
        argc, argv,
        {{"--rounds",
          [&](const char* value) { rounds = std::max(1L, std::strtol(value, nullptr, 10)); }},
         {"--timeout", [&](const char* value) { timeoutSeconds = std::strtod(value, nullptr); }}});
    if (!path) {
        std::fprintf(stderr, "usage: close_bench PDF [--rounds N] [--timeout SECONDS]\n");
        return 2;
    }
    qm::bench::useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    qm::StartWindow startWindow([] {});
    startWindow.show();
    settle(300);
    std::printf("idle_mb=%ld\n", statusMegabytes("VmRSS"));
    std::fflush(stdout);

    SilentAlerts alerts;
    QuillDocumentController documents(alerts);
    documents.setInitialized(true);
    for (long round = 1; round <= rounds; ++round) {
        resetPeak();
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = documents.openDocumentWithContentsOfPath(path, true);
        if (!outcome.document || !outcome.document->windowController()) {
            std::fprintf(stderr, "close_bench: cannot open %s\n", path);
            return 1;
        }
        PDFWindowController* const controller = outcome.document->windowController();
        const auto elapsed = [&] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             start)
                .count();
        };
        bool done = false;
        while (!done && elapsed() < timeoutSeconds * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const ImageFieldView* const view = controller->imageFieldView();
            const auto* const generator = controller->pdfParseDocumentGenerator();
            done = view && firstPageShown(*view) && generator &&
                   generator->pdfParseDocumentOperation() &&
                   generator->pdfParseDocumentOperation()->isFinished();
        }
        const double openMs = elapsed();
        documents.closeDocument(outcome.document);
        settle(1000);
        std::printf("round=%ld open_peak_mb=%ld open_ms=%.0f closed_mb=%ld%s\n", round,
                    statusMegabytes("VmHWM"), openMs, statusMegabytes("VmRSS"),
                    done ? "" : " (timed out)");
        std::fflush(stdout);
    }
    // As the viewer ends: the closed documents' readers may still be inside the libraries.
    return qm::endAfterDetachedThreads(0, std::chrono::milliseconds(500));
}
