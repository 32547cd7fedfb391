/*
 * Parses a document's pages in order and puts each into a page table that PDFParseDocument shares.
 * The table is handed over before the document is opened, so a failed open leaves an empty table
 * rather than none. pdfParsePage serves single pages from that table, or parses them itself when
 * they are not there yet; tableMutex_ guards the table between the two.
 */
#include "analysis/pdf_parse_document_operation.h"

#include "analysis/pdf_parser.h"
#include "platform/pdf_document.h"

PDFParseDocumentOperation::PDFParseDocumentOperation(
    std::shared_ptr<const qm::DataProvider> provider, PDFParseTarget target)
    : provider_(std::move(provider)),
      parseTarget_(target),
      pdfParseDocument_(std::make_shared<PDFParseDocument>()) {}

void PDFParseDocumentOperation::requestStop() {
    // The release store pairs with the acquire load in isStopRequested.
    stopRequested_.store(true, std::memory_order_release);
}

void PDFParseDocumentOperation::main() {
    try {
        parse();
    } catch (...) {
        // The pages stored so far stay; the run ends.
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
    auto opened = qm::PdfDocument::open(provider_);
    if (!opened.document) {
        return;
    }
    const qm::PdfDocument& document = *opened.document;
    const std::size_t count = document.pageCount();
    // Fonts and images are converted once per run.
    const auto converter = std::make_shared<PDFResourceConverter>();
    // Page numbers start at 1, both as table keys and in the calls to the document.
    for (std::uint64_t n = 1; n <= count; ++n) {
        bool stored = false;
        {
            // The lock is held for the lookup and again for the insertion, but not during parsing,
            // so pdfParsePage does not wait for a whole page scan.
            const std::lock_guard lock(tableMutex_);
            stored = table->contains(n);
        }
        if (!stored) {
            PDFParser parser(converter);
            parser.parsePageForPageRef(document.page(static_cast<long long>(n)), n, parseTarget_,
                                       &stopRequested_);
            PDFParsePageRef page = parser.parseResult();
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
        // Opens a document of its own, so the caller's thread shares no qpdf objects with the run.
        auto opened = qm::PdfDocument::open(provider_);
        if (!opened.document) {
            return nullptr;
        }
        PDFParser parser;
        parser.parsePageForPageRef(opened.document->page(static_cast<long long>(number)), number,
                                   parseTarget_);
        return parser.parseResult();
    } catch (...) {
        return nullptr;
    }
}
