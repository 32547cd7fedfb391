// Analyses every page of one document on an operation queue's thread and fills one
// PDFParseDocument. The run opens its own qpdf document over the shared data provider; nothing
// of qpdf leaves the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "analysis/pdf_parse_document.h"
#include "analysis/pdf_parse_target.h"
#include "platform/data_provider.h"
#include "platform/operation.h"

class PDFParseDocumentOperation : public qm::Operation {
  public:
    PDFParseDocumentOperation(std::shared_ptr<const qm::DataProvider> provider,
                              PDFParseTarget target);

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
    void parse();

    const std::shared_ptr<const qm::DataProvider> provider_;
    const PDFParseTarget parseTarget_;
    std::atomic<bool> stopRequested_{false};
    const std::shared_ptr<PDFParseDocument> pdfParseDocument_;
    // Serialises the run's insertions with lookups from other threads.
    mutable std::mutex tableMutex_;
    std::shared_ptr<PDFPageTable> table_;
};
