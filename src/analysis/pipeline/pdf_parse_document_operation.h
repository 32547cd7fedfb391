// Analyses every page of one document on an operation queue's thread and fills one
// PDFParseDocument. Helper threads analyse later pages ahead of the run; the run stores the pages
// in order and ends after the page in hand when asked to stop. Helpers start only when the file
// says it has enough pages for them, and never for a damaged file; each opens its own qpdf
// document over the shared data provider; nothing of qpdf leaves its thread. For a small file
// with object streams the first few start as soon as its cross-reference table is read and walk the
// page tree themselves while the run does; the others, once the run has walked it, with the pages
// it found.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "analysis/images/pdf_image_cache.h"
#include "analysis/pipeline/pdf_font_table_budget.h"
#include "analysis/pipeline/pdf_parse_document.h"
#include "analysis/pipeline/pdf_parse_target.h"
#include "analysis/pipeline/pdf_run_fonts.h"
#include "platform/data_provider.h"
#include "platform/operation.h"
#include "platform/pdf_document.h"

class PDFParseDocumentOperation : public qm::Operation {
  public:
    // `threads` is how many threads analyse pages at once, the run's own included; 0 picks a
    // number from the machine's processors.
    PDFParseDocumentOperation(std::shared_ptr<const qm::DataProvider> provider,
                              PDFParseTarget target, unsigned threads = 0);

    // At most this many threads per run when the number is picked from the machine.
    static constexpr unsigned kMaxThreads = 8;
    // A thread more only for this many pages more: each opens a document of its own.
    static constexpr std::size_t kMinPagesPerThread = 8;
    // What one helper's document costs per object of the file, about, and how much the helpers'
    // documents may hold together.
    static constexpr std::size_t kHelperBytesPerObject = 320;
    static constexpr std::size_t kHelperMemoryBudget = std::size_t{256} << 20;
    // Files with object streams and at most this many objects are small enough for a helper to
    // walk the page tree, and read the objects it leads to, on its own; at most this many
    // helpers do.
    static constexpr std::size_t kOwnPageTreeObjects = 20000;
    static constexpr unsigned kOwnPageTreeHelpers = 3;

    // Asks the run to stop after the page in hand; the page being scanned stops early and is
    // stored without texts. Unlike Operation::cancel, a queue still starts the operation, so a
    // run stopped before it started stores page 1. Safe from any thread.
    void requestStop();
    bool isStopRequested() const { return stopRequested_.load(std::memory_order_acquire); }

    const std::shared_ptr<PDFParseDocument>& pdfParseDocument() const { return pdfParseDocument_; }

    // The stored page, else that page analysed now on the caller's thread (not stored); null
    // when the document cannot be read.
    PDFParsePageRef pdfParsePage(std::uint64_t number) const;

  protected:
    void main() override;

  private:
    class PageRun;

    void parse();
    // Analyses pages of `run` on a helper thread until none is left or a stop is asked for; with
    // null `pages` the helper's document walks the page tree itself.
    void helpParse(PageRun& run, const std::shared_ptr<const std::vector<qm::PageObjectId>>& pages,
                   const std::shared_ptr<qm::PDFFontTableBudget>& fontTableBudget,
                   const std::shared_ptr<PDFImageCache>& imageCache,
                   const std::shared_ptr<PDFRunFonts>& runFonts) const;
    unsigned threadCount() const;
    // How many helpers the run starts for a file of `pages` pages and `objects` objects.
    unsigned helperCount(std::size_t pages, std::size_t objects, bool damaged) const;

    const std::shared_ptr<const qm::DataProvider> provider_;
    const PDFParseTarget parseTarget_;
    const unsigned threads_;
    std::atomic<bool> stopRequested_{false};
    const std::shared_ptr<PDFParseDocument> pdfParseDocument_;
    // Serialises the run's insertions with lookups from other threads.
    mutable std::mutex tableMutex_;
    std::shared_ptr<PDFPageTable> table_;
};
