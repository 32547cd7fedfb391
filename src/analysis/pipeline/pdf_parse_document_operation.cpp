#include "analysis/pipeline/pdf_parse_document_operation.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/content/pdf_page_preparer.h"
#include "analysis/content/pdf_parser.h"
#include "analysis/fonts/pdf_system_font.h"
#include "analysis/images/pdf_image_cache.h"
#include "analysis/pipeline/pdf_font_table_budget.h"
#include "platform/pdf_document.h"
#include "platform/thread_heap.h"

// The pages of one run between the thread that reads them and the threads that scan them: the
// pages read and waiting for a thread, and the pages scanned until the run's loop stores them.
class PDFParseDocumentOperation::PageRun {
  public:
    void push(PDFPreparedPage page) {
        {
            const std::lock_guard lock(mutex_);
            waitingBytes_ += contentBytes(page);
            waiting_.push_back(std::move(page));
        }
        changed_.notify_all();
    }

    // Whether more pages wait than `pages`, or more content than `bytes`.
    bool waitingMoreThan(std::size_t pages, std::size_t bytes) const {
        const std::lock_guard lock(mutex_);
        return waiting_.size() > pages || (!waiting_.empty() && waitingBytes_ > bytes);
    }

    // The page read first of those waiting, if any.
    std::optional<PDFPreparedPage> pop() {
        const std::lock_guard lock(mutex_);
        return popLocked();
    }

    // A helper's next page: waits for one; none once the run has ended, or once every page is
    // read and none waits.
    std::optional<PDFPreparedPage> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ended_ || closed_ || !waiting_.empty(); });
        return ended_ ? std::nullopt : popLocked();
    }

    // Every page is read: helpers end once none waits, without waiting to be woken.
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    void publish(std::uint64_t n, PDFParsePageRef page) {
        {
            const std::lock_guard lock(mutex_);
            scanned_[n] = std::move(page);
        }
        changed_.notify_all();
    }

    // Gives back a page a helper could not scan, for the run's thread.
    void giveBack(PDFPreparedPage page) {
        {
            const std::lock_guard lock(mutex_);
            givenBack_.emplace(page.number, std::move(page));
        }
        changed_.notify_all();
    }

    // Page n once scanned, without waiting; none while it is not.
    std::optional<PDFParsePageRef> tryTake(std::uint64_t n) {
        const std::lock_guard lock(mutex_);
        return takeLocked(n);
    }

    // Page n, which has been pushed. While another thread has it in hand, this thread scans the
    // pages waiting.
    template <typename Scan>
    PDFParsePageRef take(std::uint64_t n, Scan&& scan) {
        for (;;) {
            std::optional<PDFPreparedPage> own;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    return scanned_.contains(n) || givenBack_.contains(n) || !waiting_.empty();
                });
                if (auto page = takeLocked(n)) {
                    return std::move(*page);
                }
                if (const auto it = givenBack_.find(n); it != givenBack_.end()) {
                    own = std::move(it->second);
                    givenBack_.erase(it);
                } else {
                    own = popLocked();
                }
            }
            if (own->number == n) {
                return scan(*own);
            }
            publish(own->number, scan(*own));
        }
    }

    // The loop has ended: helpers take no more pages.
    void end() {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::optional<PDFPreparedPage> popLocked() {
        if (waiting_.empty()) {
            return std::nullopt;
        }
        PDFPreparedPage page = std::move(waiting_.front());
        waiting_.pop_front();
        waitingBytes_ -= contentBytes(page);
        return page;
    }

    std::optional<PDFParsePageRef> takeLocked(std::uint64_t n) {
        const auto it = scanned_.find(n);
        if (it == scanned_.end()) {
            return std::nullopt;
        }
        PDFParsePageRef page = std::move(it->second);
        scanned_.erase(it);
        return page;
    }

    static std::size_t contentBytes(const PDFPreparedPage& page) {
        std::size_t bytes = 0;
        for (const qm::PDFEncodedStream& stream : page.contents) {
            bytes += stream.bytes.size();
        }
        return bytes;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    bool closed_ = false;
    std::deque<PDFPreparedPage> waiting_;
    std::size_t waitingBytes_ = 0;
    std::map<std::uint64_t, PDFParsePageRef> scanned_;
    std::map<std::uint64_t, PDFPreparedPage> givenBack_;
};

namespace {

// A prepared page analysed with the thread's fonts.
PDFParsePageRef scanPage(const PDFPreparedPage& page,
                         const std::shared_ptr<PDFFontInstances>& fonts,
                         const std::atomic<bool>* stop) {
    PDFParser parser(nullptr, fonts);
    parser.parsePreparedPage(page, stop);
    return parser.parseResult();
}

// Page n of `document` analysed on the caller's thread.
PDFParsePageRef parsePage(const qm::PdfDocument& document, std::uint64_t n, PDFParseTarget target) {
    PDFParser parser(std::make_shared<PDFResourceConverter>(
        std::make_shared<qm::PDFFontTableBudget>(), nullptr, document.provider()));
    parser.parsePageForPageRef(document.page(static_cast<long long>(n)), n, target);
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

unsigned PDFParseDocumentOperation::helperCount(std::size_t pages) const {
    const std::size_t byPages = std::max<std::size_t>(pages / kMinPagesPerThread, 1);
    return static_cast<unsigned>(std::min<std::size_t>(threadCount(), byPages)) - 1;
}

void PDFParseDocumentOperation::helpScan(PageRun& run) const {
    qm::useLargePagesForThreadHeap();
    try {
        const auto fonts = std::make_shared<PDFFontInstances>();
        while (auto page = run.next()) {
            PDFParsePageRef scanned;
            try {
                scanned = scanPage(*page, fonts, &stopRequested_);
            } catch (...) {
                // Left to the run's own thread, which meets the failure as it would alone.
                run.giveBack(std::move(*page));
                continue;
            }
            run.publish(page->number, std::move(scanned));
        }
    } catch (...) {
        // A helper that cannot go on takes no more pages; the run's thread scans them.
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
    // The system font is looked up once per process, by the first run whose fonts may measure on
    // it, as soon as it has read one: the lookup then overlaps the reading of the next pages.
    std::jthread systemFontLookup;
    const auto lookUpSystemFont = [&systemFontLookup] {
        static std::once_flag started;
        std::call_once(started, [&] {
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
    };
    PageRun run;
    // Ends the run however the loop leaves, before the helpers are joined.
    struct EndGuard {
        PageRun& run;
        ~EndGuard() { run.end(); }
    };
    std::vector<std::jthread> helpers;
    const EndGuard guard{run};
    const auto startHelpers = [&](std::size_t pages) {
        const std::size_t wanted = helperCount(pages);
        try {
            while (helpers.size() < wanted) {
                helpers.emplace_back([this, &run] { helpScan(run); });
            }
        } catch (...) {
            // The run goes on with the threads it has.
        }
    };
    // Helpers start as soon as the file says how many pages it has, so that they are up when
    // its first pages are read; more start if its page tree holds more.
    auto opened = qm::PdfDocument::open(provider_, {}, [&](const qm::PdfFileFacts& facts) {
        startHelpers(facts.declaredPageCount);
    });
    if (!opened.document) {
        return;
    }
    const std::size_t count = opened.document->pageCount();
    startHelpers(count);
    // The fonts this thread scans with, which include the ones its reading makes.
    const auto fonts = std::make_shared<PDFFontInstances>();
    const auto scan = [&](const PDFPreparedPage& page) {
        return scanPage(page, fonts, &stopRequested_);
    };
    std::uint64_t stored = 0;
    const auto store = [&](PDFParsePageRef page) {
        const std::lock_guard lock(tableMutex_);
        table->emplace(++stored, std::move(page));
    };
    // Pages read and not yet scanned, at most, so that the reading thread reads on while the
    // helpers scan; without helpers each page is scanned once read.
    const std::size_t ahead = kPagesAheadPerHelper * helpers.size();
    const std::size_t aheadBytes = helpers.empty() ? 0 : kReadAheadBytes;
    std::uint64_t read = 0;
    {
        // Fonts count their character tables against one budget, and images keep their pixels
        // in one cache, for the whole run.
        auto preparer = std::make_optional<PDFPagePreparer>(
            std::make_shared<PDFResourceConverter>(std::make_shared<qm::PDFFontTableBudget>(),
                                                   std::make_shared<PDFImageCache>(), provider_),
            fonts);
        while (read < count) {
            ++read;
            run.push(preparer->prepare(opened.document->page(static_cast<long long>(read)), read,
                                       parseTarget_, &stopRequested_));
            if (fonts->mayUseSystemFont()) {
                lookUpSystemFont();
            }
            while (run.waitingMoreThan(ahead, aheadBytes)) {
                if (auto page = run.pop()) {
                    run.publish(page->number, scan(*page));
                }
            }
            while (auto page = run.tryTake(stored + 1)) {
                store(std::move(*page));
            }
            if (isStopRequested()) {
                break;
            }
        }
        run.close();
        // Nothing more is read: the document goes while the last pages are scanned.
        preparer.reset();
        opened.document.reset();
    }
    while (stored < read) {
        store(run.take(stored + 1, scan));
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
        return parsePage(*opened.document, number, parseTarget_);
    } catch (...) {
        return nullptr;
    }
}
