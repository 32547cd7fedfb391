#include "analysis/pipeline/pdf_parse_document.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/thread_heap.h"

namespace {

// A search shares the pages out among threads only with this many pages per thread at least.
constexpr std::size_t kMinPagesPerThread = 16;
constexpr unsigned kMaxThreads = 8;

// The hits of a run of pages: each page's index with its hits.
using Hits = std::vector<std::pair<std::size_t, std::vector<PDFParsePage::Hit>>>;

void searchPages(const std::vector<PDFParsePageRef>& pages, std::size_t begin, std::size_t end,
                 std::u16string_view text, Hits& hits) {
    for (std::size_t i = begin; i < end; ++i) {
        std::vector<PDFParsePage::Hit> found = pages[i]->searchHits(text);
        if (!found.empty()) {
            hits.emplace_back(i, std::move(found));
        }
    }
}

unsigned searchThreads(std::size_t pages) {
    const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t byPages = std::max<std::size_t>(1, pages / kMinPagesPerThread);
    return static_cast<unsigned>(std::min<std::size_t>({processors, kMaxThreads, byPages}));
}

}  // namespace

void PDFParseDocument::setPageDic(std::shared_ptr<PDFPageTable> table) {
    const std::lock_guard guard(lock_);
    pageDic_ = std::move(table);
}

std::shared_ptr<PDFPageTable> PDFParseDocument::pageDic() const {
    const std::lock_guard guard(lock_);
    return pageDic_;
}

PDFParsePageRef PDFParseDocument::page(long long number) const {
    const std::shared_ptr<PDFPageTable> table = pageDic();
    if (!table || number < 0) {
        return nullptr;
    }
    const auto found = table->find(static_cast<std::uint64_t>(number));
    return found == table->end() ? nullptr : found->second;
}

PDFSearchResult PDFParseDocument::searchWithText(std::u16string_view text) const {
    PDFSearchResult result;
    result.setSearchText(std::u16string(text));
    const std::shared_ptr<PDFPageTable> table = pageDic();
    if (!table) {
        return result;
    }
    // The table is ordered by page number already.
    std::vector<PDFParsePageRef> pages;
    pages.reserve(table->size());
    for (const auto& entry : *table) {
        if (entry.second) {
            pages.push_back(entry.second);
        }
    }
    // Each thread searches a run of pages (the first search of a page also builds its index);
    // the runs are joined in page order. A run whose thread failed, or never started, is
    // searched again here.
    const unsigned threads = searchThreads(pages.size());
    const auto bounds = [&](unsigned run) { return pages.size() * run / threads; };
    std::vector<Hits> runs(threads);
    std::vector<char> searched(threads, 0);
    {
        std::vector<std::jthread> workers;
        for (unsigned run = 1; run < threads; ++run) {
            try {
                workers.emplace_back([&, run] {
                    qm::useLargePagesForThreadHeap();
                    try {
                        searchPages(pages, bounds(run), bounds(run + 1), text, runs[run]);
                        searched[run] = 1;
                    } catch (...) {
                        runs[run].clear();
                    }
                });
            } catch (const std::system_error&) {
                break;
            }
        }
        searchPages(pages, bounds(0), bounds(1), text, runs[0]);
        searched[0] = 1;
    }
    for (unsigned run = 1; run < threads; ++run) {
        if (!searched[run]) {
            runs[run].clear();
            searchPages(pages, bounds(run), bounds(run + 1), text, runs[run]);
        }
    }
    for (const Hits& hits : runs) {
        for (const auto& [index, found] : hits) {
            result.addPageHits(pages[index], found);
        }
    }
    return result;
}
