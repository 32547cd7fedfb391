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
// Waking a thread is costly, so a helper is woken only for a page no awake helper will take, and
// the run's thread only for the page it waits for.
class PDFParseDocumentOperation::PageRun {
  public:
    // Counts a helper about to start, or one that could not start or ends early (`started`
    // false).
    void countHelper(bool started) {
        const std::lock_guard lock(mutex_);
        if (started) {
            ++helpers_;
        } else {
            --helpers_;
        }
    }

    // What the run's thread gets back when it hands over a page.
    struct Handover {
        // The pages scanned since, in order from the next one to store.
        std::vector<PDFParsePageRef> inOrder;
        // Pages the helpers have scanned, to be freed on the run's thread, which made them:
        // freeing them on a helper would hold up that thread's heap.
        std::vector<PDFPreparedPage> retired;
        // A page for the run's thread to scan itself, when too many wait.
        std::optional<PDFPreparedPage> own;
    };

    // Hands over `page`, read on the run's thread, whose next page to store is `next`. More than
    // `pages` pages or `bytes` of content waiting give one back to scan there.
    Handover handOver(PDFPreparedPage page, std::uint64_t next, std::size_t pages,
                      std::size_t bytes) {
        Handover back;
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            waitingBytes_ += contentBytes(page);
            waiting_.push_back(std::move(page));
            if (waiting_.size() > pages || waitingBytes_ > bytes) {
                back.own = popLocked();
            } else {
                ready_.store(true, std::memory_order_release);
            }
            for (auto it = scanned_.begin(); it != scanned_.end() && it->first == next; ++next) {
                back.inOrder.push_back(std::move(it->second));
                it = scanned_.erase(it);
            }
            back.retired.swap(retired_);
            wake = sleeping_ > 0 && waiting_.size() > helpers_ - sleeping_;
        }
        if (wake) {
            forHelpers_.notify_one();
        }
        return back;
    }

    // A helper's page `page` scanned as `scanned`; the helper's next page when one waits. The
    // page is kept for the run's thread to free.
    std::optional<PDFPreparedPage> finish(PDFPreparedPage page, PDFParsePageRef scanned) {
        bool wake = false;
        std::optional<PDFPreparedPage> next;
        {
            const std::lock_guard lock(mutex_);
            const std::uint64_t n = page.number;
            scanned_[n] = std::move(scanned);
            wake = awaited_ == n;
            retired_.push_back(std::move(page));
            if (!ended_) {
                next = popLocked();
            }
        }
        if (wake) {
            forRun_.notify_one();
        }
        return next;
    }

    // A helper's next page: waits for one; none once the run has ended, or once every page is
    // read and none waits.
    std::optional<PDFPreparedPage> next() {
        // The next page often comes within microseconds, and waking a thread costs more: one
        // helper at a time looks for it a while before it sleeps.
        if (!spinning_.exchange(true, std::memory_order_acquire)) {
            for (int i = 0; i < kSpins && !ready_.load(std::memory_order_acquire); ++i) {
                pause();
            }
            spinning_.store(false, std::memory_order_release);
        }
        std::unique_lock lock(mutex_);
        ++sleeping_;
        forHelpers_.wait(lock, [&] { return ended_ || closed_ || !waiting_.empty(); });
        --sleeping_;
        return ended_ ? std::nullopt : popLocked();
    }

    // Every page is read: helpers end once none waits, without waiting to be woken.
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            ready_.store(true, std::memory_order_release);
        }
        forHelpers_.notify_all();
    }

    void publish(std::uint64_t n, PDFParsePageRef page) {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            scanned_[n] = std::move(page);
            wake = awaited_ == n;
        }
        if (wake) {
            forRun_.notify_one();
        }
    }

    // Gives back a page a helper could not scan, for the run's thread.
    void giveBack(PDFPreparedPage page) {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            wake = awaited_ == page.number;
            givenBack_.emplace(page.number, std::move(page));
        }
        if (wake) {
            forRun_.notify_one();
        }
    }

    // Page n, which has been pushed; on the run's thread. While another thread has it in hand,
    // this thread scans the pages waiting.
    template <typename Scan>
    PDFParsePageRef take(std::uint64_t n, Scan&& scan) {
        for (;;) {
            std::optional<PDFPreparedPage> own;
            {
                std::unique_lock lock(mutex_);
                awaited_ = n;
                forRun_.wait(lock, [&] {
                    return scanned_.contains(n) || givenBack_.contains(n) || !waiting_.empty();
                });
                awaited_ = 0;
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
            ready_.store(true, std::memory_order_release);
        }
        forHelpers_.notify_all();
    }

  private:
    std::optional<PDFPreparedPage> popLocked() {
        if (waiting_.empty()) {
            return std::nullopt;
        }
        PDFPreparedPage page = std::move(waiting_.front());
        waiting_.pop_front();
        waitingBytes_ -= contentBytes(page);
        ready_.store(!waiting_.empty() || closed_ || ended_, std::memory_order_release);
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
        return page.content ? page.content->size() : 0;
    }

    // Looks a helper may take before it sleeps.
    static constexpr int kSpins = 2000;

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    std::size_t helpers_ = 0;
    mutable std::mutex mutex_;
    // Whether a page waits or the run is over: what a helper looks at before it sleeps. Apart
    // from the lock, so that looking does not slow the threads taking it.
    alignas(64) std::atomic<bool> ready_{false};
    alignas(64) std::atomic<bool> spinning_{false};
    std::condition_variable forHelpers_;
    std::condition_variable forRun_;
    bool ended_ = false;
    bool closed_ = false;
    // Helpers waiting for a page.
    std::size_t sleeping_ = 0;
    // The page the run's thread waits for; 0 when it does not wait.
    std::uint64_t awaited_ = 0;
    std::deque<PDFPreparedPage> waiting_;
    std::size_t waitingBytes_ = 0;
    std::map<std::uint64_t, PDFParsePageRef> scanned_;
    std::map<std::uint64_t, PDFPreparedPage> givenBack_;
    std::vector<PDFPreparedPage> retired_;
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
        std::optional<PDFPreparedPage> page = run.next();
        while (page) {
            PDFParsePageRef scanned;
            try {
                scanned = scanPage(*page, fonts, &stopRequested_);
            } catch (...) {
                // Left to the run's own thread, which meets the failure as it would alone.
                run.giveBack(std::move(*page));
                page = run.next();
                continue;
            }
            page = run.finish(std::move(*page), std::move(scanned));
            if (!page) {
                page = run.next();
            }
        }
    } catch (...) {
        // A helper that cannot go on takes no more pages; the run's thread scans them.
        run.countHelper(false);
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
                run.countHelper(true);
                try {
                    helpers.emplace_back([this, &run] { helpScan(run); });
                } catch (...) {
                    run.countHelper(false);
                    throw;
                }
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
    const auto store = [&](std::vector<PDFParsePageRef> pages) {
        const std::lock_guard lock(tableMutex_);
        for (PDFParsePageRef& page : pages) {
            table->emplace(++stored, std::move(page));
        }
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
            PDFPreparedPage page =
                preparer->prepare(opened.document->page(static_cast<long long>(read)), read,
                                  parseTarget_, &stopRequested_);
            if (fonts->mayUseSystemFont()) {
                lookUpSystemFont();
            }
            PageRun::Handover back = run.handOver(std::move(page), stored + 1, ahead, aheadBytes);
            store(std::move(back.inOrder));
            if (back.own) {
                run.publish(back.own->number, scan(*back.own));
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
        std::vector<PDFParsePageRef> next;
        next.push_back(run.take(stored + 1, scan));
        store(std::move(next));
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
