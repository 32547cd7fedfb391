// A document window's entry into content analysis: runs PDFParseDocumentOperation on a queue
// of its own and answers with the result of the operation started last. Used from one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "analysis/pipeline/pdf_parse_document.h"
#include "analysis/pipeline/pdf_parse_document_operation.h"
#include "analysis/pipeline/pdf_parse_target.h"
#include "platform/data_provider.h"
#include "platform/operation_queue.h"

class PDFParseDocumentGenerator {
  public:
    PDFParseDocumentGenerator();
    // Stops the analysis and waits for it.
    ~PDFParseDocumentGenerator();
    PDFParseDocumentGenerator(const PDFParseDocumentGenerator&) = delete;
    PDFParseDocumentGenerator& operator=(const PDFParseDocumentGenerator&) = delete;

    // Starts a new run; an earlier one keeps running until it ends.
    void parseDocument(std::shared_ptr<const qm::DataProvider> provider, PDFParseTarget target);
    // While held, a run that has not started waits; releasing lets it start. Stopping the
    // analysis or asking for its result releases it.
    void setHeld(bool held);
    bool isHeld() const;
    // Asks every run to stop after its page in hand and waits until all have ended.
    void stopParse();
    // Waits until every run has ended; the result of the run started last, null when none was.
    std::shared_ptr<PDFParseDocument> pdfParseDocument();
    // Calls `done` on the analysis thread once every run started before it has ended (finished
    // or stopped), at once on that thread when none is running; always before stopParse returns
    // and before the generator has gone. `done` must not throw.
    void notifyWhenParsed(std::function<void()> done);
    // The page of the run started last (see PDFParseDocumentOperation); null when none was.
    PDFParsePageRef pdfParsePage(std::uint64_t number) const;
    // The run started last; null when none was.
    const std::shared_ptr<PDFParseDocumentOperation>& pdfParseDocumentOperation() const {
        return _pdfParseDocumentOperation;
    }

  private:
    std::unique_ptr<qm::OperationQueue> _pdfParseDocumentOperationQueue;
    std::shared_ptr<PDFParseDocumentOperation> _pdfParseDocumentOperation;
};
