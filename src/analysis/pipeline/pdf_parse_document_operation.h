// Analyses every page of one document on an operation queue's thread and fills one
// PDFParseDocument. The run's thread alone reads the document: it reads each page out of it as
// plain values (PDFPagePreparer), and helper threads scan the pages read ahead while it reads on.
// The run stores the pages in order and ends after the page in hand when asked to stop. Helpers
// start only when the file has enough pages for them; nothing of qpdf leaves the run's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "analysis/pipeline/pdf_parse_document.h"
#include "analysis/pipeline/pdf_parse_target.h"
#include "platform/data_provider.h"
#include "platform/operation.h"

class PDFParseDocumentOperation : public qm::Operation {
  public:
    // `threads` is how many threads analyse pages at once, the run's own included; 0 picks a
    // number from the machine's processors.
    PDFParseDocumentOperation(std::shared_ptr<const qm::DataProvider> provider,
                              PDFParseTarget target, unsigned threads = 0);

    // At most this many threads per run when the number is picked from the machine.
    static constexpr unsigned kMaxThreads = 8;
    // A thread more only for this many pages more.
    static constexpr std::size_t kMinPagesPerThread = 8;
    // Pages read ahead for each helper at most, and their content at most, waiting for a thread
    // to scan them; past either the reading thread scans pages itself.
    static constexpr std::size_t kPagesAheadPerHelper = 64;
    static constexpr std::size_t kReadAheadBytes = std::size_t{32} << 20;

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
    // Scans the pages of `run` on a helper thread until the run ends.
    void helpScan(PageRun& run) const;
    unsigned threadCount() const;
    // How many helpers the run starts for a file of `pages` pages.
    unsigned helperCount(std::size_t pages) const;

    const std::shared_ptr<const qm::DataProvider> provider_;
    const PDFParseTarget parseTarget_;
    const unsigned threads_;
    std::atomic<bool> stopRequested_{false};
    const std::shared_ptr<PDFParseDocument> pdfParseDocument_;
    // Serialises the run's insertions with lookups from other threads.
    mutable std::mutex tableMutex_;
    std::shared_ptr<PDFPageTable> table_;
};
