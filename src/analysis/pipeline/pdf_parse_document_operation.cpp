#include "analysis/pipeline/pdf_parse_document_operation.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/content/pdf_parser.h"
#include "analysis/fonts/pdf_system_font.h"
#include "platform/pdf_document.h"
#include "platform/thread_heap.h"

// The pages of one run: which page the next thread takes, and the pages analysed ahead of the
// run's loop until it stores them. Every thread knows the page count from its own document.
class PDFParseDocumentOperation::PageRun {
  public:
    // The next page nobody has taken; 0 when every page of `count` is taken.
    std::uint64_t claim(std::size_t count) {
        const std::uint64_t n = next_.fetch_add(1, std::memory_order_relaxed);
        return n <= count ? n : 0;
    }

    void publish(std::uint64_t n, PDFParsePageRef page) {
        {
            const std::lock_guard lock(mutex_);
            slots_[n] = std::move(page);
        }
        changed_.notify_all();
    }

    // Page n of `count` once it is analysed. While another thread has it in hand, this thread
    // analyses pages nobody has taken yet, unless `stop` is set. A page a helper could not
    // analyse comes back null and is analysed here.
    template <typename Parse>
    PDFParsePageRef take(std::uint64_t n, std::size_t count, const std::atomic<bool>& stop,
                         Parse&& parse) {
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                if (const auto it = slots_.find(n); it != slots_.end()) {
                    PDFParsePageRef page = std::move(it->second);
                    slots_.erase(it);
                    if (page) {
                        return page;
                    }
                    break;
                }
            }
            const bool taken = next_.load(std::memory_order_relaxed) > n;
            if (taken && stop.load(std::memory_order_acquire)) {
                waitFor(n);
                continue;
            }
            const std::uint64_t m = claim(count);
            if (m == n) {
                break;
            }
            if (m != 0) {
                publish(m, parse(m));
            } else {
                waitFor(n);
            }
        }
        return parse(n);
    }

    // The loop has ended: helpers take no more pages.
    void end() { ended_.store(true, std::memory_order_release); }
    bool hasEnded() const { return ended_.load(std::memory_order_acquire); }

  private:
    void waitFor(std::uint64_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return slots_.contains(n); });
    }

    std::atomic<std::uint64_t> next_{1};
    std::atomic<bool> ended_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, PDFParsePageRef> slots_;
};

namespace {

// Page n of `document` analysed with the thread's converter (null: the parser makes one).
PDFParsePageRef parsePage(const qm::PdfDocument& document,
                          const std::shared_ptr<PDFResourceConverter>& converter, std::uint64_t n,
                          PDFParseTarget target, const std::atomic<bool>* stop) {
    PDFParser parser(converter);
    parser.parsePageForPageRef(document.page(static_cast<long long>(n)), n, target, stop);
    return parser.parseResult();
}

}  // namespace

PDFParseDocumentOperation::PDFParseDocumentOperation(
    std::shared_ptr<const qm::DataProvider> provider, PDFParseTarget target, unsigned threads)
    : provider_(std::move(provider)),
      parseTarget_(target),
      threads_(threads),
      pdfParseDocument_(std::make_shared<PDFParseDocument>()) {}

void PDFParseDocumentOperation::requestStop() {
    stopRequested_.store(true, std::memory_order_release);
}

void PDFParseDocumentOperation::main() {
    try {
        parse();
    } catch (...) {
        // The pages stored so far stay; the run ends.
    }
}

unsigned PDFParseDocumentOperation::threadCount() const {
    if (threads_ != 0) {
        return threads_;
    }
    // The processors this process may run on, which a CPU mask may make fewer than the
    // machine has.
    unsigned processors = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        processors = static_cast<unsigned>(CPU_COUNT(&allowed));
    }
    return std::clamp(processors, 1u, kMaxThreads);
}

unsigned PDFParseDocumentOperation::helperCount(std::size_t pages, std::size_t objects,
                                                bool damaged) const {
    // A damaged file would be repaired again by every helper's own document.
    if (damaged) {
        return 0;
    }
    const std::size_t byPages = pages / kMinPagesPerThread;
    // Each helper's document holds an entry for every object of the file.
    const std::size_t perHelper = std::max<std::size_t>(objects, 1) * kHelperBytesPerObject;
    const std::size_t byMemory = kHelperMemoryBudget / perHelper;
    const std::size_t threads =
        std::min<std::size_t>({threadCount(), std::max<std::size_t>(byPages, 1), byMemory + 1});
    return static_cast<unsigned>(threads) - 1;
}

void PDFParseDocumentOperation::helpParse(
    PageRun& run, const std::shared_ptr<const std::vector<qm::PageObjectId>>& pages,
    const std::shared_ptr<qm::PDFFontTableBudget>& fontTableBudget,
    const std::shared_ptr<PDFImageCache>& imageCache,
    const std::shared_ptr<PDFRunFonts>& runFonts) const {
    qm::useLargePagesForThreadHeap();
    try {
        auto opened = pages ? qm::PdfDocument::openWithPages(provider_, pages)
                            : qm::PdfDocument::open(provider_);
        if (!opened.document) {
            return;
        }
        // A helper meeting damage the run's own document did not leaves the pages to the run,
        // which has repaired the file once already.
        if (opened.document->isDamaged()) {
            return;
        }
        const std::size_t count = opened.document->pageCount();
        // Fonts and images are converted once per thread.
        const auto converter = std::make_shared<PDFResourceConverter>(fontTableBudget, imageCache,
                                                                      runFonts, provider_);
        while (!run.hasEnded() && !isStopRequested()) {
            const std::uint64_t n = run.claim(count);
            if (n == 0) {
                return;
            }
            PDFParsePageRef page;
            try {
                // A page without an object of its own in the file is left to the run.
                if (opened.document->page(static_cast<long long>(n)).isDictionary()) {
                    page = parsePage(*opened.document, converter, n, parseTarget_, &stopRequested_);
                }
                if (opened.document->isDamaged()) {
                    // Any further page would repair the file once more on this thread.
                    run.publish(n, nullptr);
                    return;
                }
            } catch (...) {
                // Left to the run's own thread, which meets the failure as it would alone.
            }
            run.publish(n, std::move(page));
        }
    } catch (...) {
        // A helper that cannot open the document takes no page.
    }
}

void PDFParseDocumentOperation::parse() {
    auto table = std::make_shared<PDFPageTable>();
    {
        const std::lock_guard lock(tableMutex_);
        table_ = table;
    }
    pdfParseDocument_->setPageDic(table);
    if (!provider_) {
        return;
    }
    // The system font is looked up once per process; the first run starts the lookup at once,
    // so that it overlaps the opening of the document.
    std::jthread systemFontLookup;
    static std::once_flag systemFontLookupStarted;
    std::call_once(systemFontLookupStarted, [&] {
        try {
            systemFontLookup = std::jthread([] {
                qm::useLargePagesForThreadHeap();
                try {
                    qm::PDFSystemFont::shared();
                } catch (...) {
                    // Looked up again by the first width that needs it.
                }
            });
        } catch (const std::system_error&) {
            // No thread to spare: the first width that needs the font looks it up.
        }
    });
    PageRun run;
    // Ends the run however the loop leaves, before the helpers are joined.
    struct EndGuard {
        PageRun& run;
        ~EndGuard() { run.end(); }
    };
    std::vector<std::jthread> helpers;
    const EndGuard guard{run};
    // The fonts of all the run's threads share one budget for their character tables.
    const auto fontTableBudget = std::make_shared<qm::PDFFontTableBudget>();
    // Their decoded images share one cache, within one budget for the document.
    const auto imageCache = std::make_shared<PDFImageCache>();
    // A font is converted and decoded once for all of them.
    const auto runFonts = std::make_shared<PDFRunFonts>();
    const auto startHelpers = [&](unsigned extra,
                                  std::shared_ptr<const std::vector<qm::PageObjectId>> pages) {
        for (unsigned i = 0; i < extra; ++i) {
            try {
                helpers.emplace_back([this, &run, pages, fontTableBudget, imageCache, runFonts] {
                    helpParse(run, pages, fontTableBudget, imageCache, runFonts);
                });
            } catch (const std::system_error&) {
                break;  // The run goes on with the threads it has.
            }
        }
    };
    // Walking the page tree of a small file with object streams reads most of its objects, which
    // every thread needs: a few helpers do it alongside the run, each in its own document.
    auto opened = qm::PdfDocument::open(provider_, {}, [&](const qm::PdfFileFacts& facts) {
        if (facts.crossReferenceStream && facts.declaredObjectCount <= kOwnPageTreeObjects) {
            try {
                startHelpers(std::min(kOwnPageTreeHelpers,
                                      helperCount(facts.declaredPageCount,
                                                  facts.declaredObjectCount, facts.damaged)),
                             nullptr);
            } catch (...) {
                // The document still opens; helpers not started here start after the walk.
            }
        }
    });
    if (!opened.document) {
        return;
    }
    const qm::PdfDocument& document = *opened.document;
    const std::size_t count = document.pageCount();
    // The other helpers start once the pages are known, each opening its own document over the
    // pages this one found, without walking the page tree again.
    if (const unsigned extra =
            helperCount(count, document.declaredObjectCount(), document.isDamaged());
        extra > helpers.size()) {
        startHelpers(
            extra - static_cast<unsigned>(helpers.size()),
            std::make_shared<const std::vector<qm::PageObjectId>>(document.pageObjectIds()));
    }
    const auto converter =
        std::make_shared<PDFResourceConverter>(fontTableBudget, imageCache, runFonts, provider_);
    for (std::uint64_t n = 1; n <= count; ++n) {
        bool stored = false;
        {
            const std::lock_guard lock(tableMutex_);
            stored = table->contains(n);
        }
        if (!stored) {
            PDFParsePageRef page = run.take(n, count, stopRequested_, [&](std::uint64_t m) {
                return parsePage(document, converter, m, parseTarget_, &stopRequested_);
            });
            const std::lock_guard lock(tableMutex_);
            table->emplace(n, std::move(page));
        }
        if (isStopRequested()) {
            break;
        }
    }
}

PDFParsePageRef PDFParseDocumentOperation::pdfParsePage(std::uint64_t number) const {
    {
        const std::lock_guard lock(tableMutex_);
        if (table_) {
            if (const auto it = table_->find(number); it != table_->end()) {
                return it->second;
            }
        }
    }
    try {
        auto opened = qm::PdfDocument::open(provider_);
        if (!opened.document) {
            return nullptr;
        }
        const auto converter = std::make_shared<PDFResourceConverter>(
            std::make_shared<qm::PDFFontTableBudget>(), nullptr, nullptr, provider_);
        return parsePage(*opened.document, converter, number, parseTarget_, nullptr);
    } catch (...) {
        return nullptr;
    }
}
