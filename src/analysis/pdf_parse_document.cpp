/*
 * Holds the current page table and answers page lookups and text searches from it. Both take their
 * own reference to the table through pageDic, so one replaced by setPageDic lives until they are
 * done.
 */
#include "analysis/pdf_parse_document.h"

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
    // Negative numbers are refused before the cast, which would turn −1 into a huge key.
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
    for (const auto& [number, page] : *table) {
        if (!page) {
            continue;
        }
        // Hits are added page by page, which gives PDFSearchResult the page order its jumps depend
        // on.
        for (PDFTextBlockRef& block : page->searchWithText(text)) {
            result.addResultItem(std::make_shared<const PDFSearchResultItem>(
                static_cast<long long>(page->number()), std::move(block)));
        }
    }
    return result;
}
