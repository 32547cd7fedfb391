/*
 * Runs document parses on a queue of its own and keeps hold of the newest one, whose result it
 * gives out. Callers either block until the queue is empty or queue a notification behind the
 * runs. Since a suspended queue would never empty, each path that waits for the runs releases the
 * hold first.
 */
#include "analysis/pipeline/pdf_parse_document_generator.h"

#include <utility>

namespace {

// Runs after every operation queued at a higher priority, that is after every parse run.
class ParsedNotification final : public qm::Operation {
  public:
    explicit ParsedNotification(std::function<void()> done) : done_(std::move(done)) {
        setQueuePriority(qm::kPriorityVeryLow);
    }

  protected:
    void main() override {
        if (done_) {
            done_();
        }
    }

  private:
    std::function<void()> done_;
};

}  // namespace

PDFParseDocumentGenerator::PDFParseDocumentGenerator()
    : _pdfParseDocumentOperationQueue(std::make_unique<qm::OperationQueue>()) {}

PDFParseDocumentGenerator::~PDFParseDocumentGenerator() {
    stopParse();
}

void PDFParseDocumentGenerator::parseDocument(std::shared_ptr<const qm::DataProvider> provider,
                                              PDFParseTarget target) {
    // Replaces only the reference kept here; an earlier run still belongs to the queue and goes
    // on.
    _pdfParseDocumentOperation =
        std::make_shared<PDFParseDocumentOperation>(std::move(provider), target);
    _pdfParseDocumentOperationQueue->addOperation(_pdfParseDocumentOperation);
}

void PDFParseDocumentGenerator::setHeld(bool held) {
    _pdfParseDocumentOperationQueue->setSuspended(held);
}

bool PDFParseDocumentGenerator::isHeld() const {
    return _pdfParseDocumentOperationQueue->isSuspended();
}

void PDFParseDocumentGenerator::stopParse() {
    // The cast passes over queued notifications, which have no stop request.
    for (const auto& operation : _pdfParseDocumentOperationQueue->operations()) {
        if (auto parse = std::dynamic_pointer_cast<PDFParseDocumentOperation>(operation)) {
            parse->requestStop();
        }
    }
    if (isHeld()) {
        // Runs held back never start.
        _pdfParseDocumentOperationQueue->cancelAllOperations();
        // Must follow the cancelling: released first, the held runs could start.
        setHeld(false);
    }
    _pdfParseDocumentOperationQueue->waitUntilAllOperationsAreFinished();
}

std::shared_ptr<PDFParseDocument> PDFParseDocumentGenerator::pdfParseDocument() {
    if (!_pdfParseDocumentOperation) {
        return nullptr;
    }
    setHeld(false);
    // Waits for earlier runs too, although only the last one's result is returned.
    _pdfParseDocumentOperationQueue->waitUntilAllOperationsAreFinished();
    return _pdfParseDocumentOperation->pdfParseDocument();
}

void PDFParseDocumentGenerator::notifyWhenParsed(std::function<void()> done) {
    // Someone waits for the result: a held run starts now.
    setHeld(false);
    _pdfParseDocumentOperationQueue->addOperation(
        std::make_shared<ParsedNotification>(std::move(done)));
}

PDFParsePageRef PDFParseDocumentGenerator::pdfParsePage(std::uint64_t number) const {
    // Does not wait for the queue: the operation returns the page if it is stored already, or else
    // analyses it on the calling thread.
    return _pdfParseDocumentOperation ? _pdfParseDocumentOperation->pdfParsePage(number) : nullptr;
}
