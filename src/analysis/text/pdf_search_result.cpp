/*
 * Keeps hits as a flat list of small entries in the order they were added, and builds an item from
 * its page only when one is asked for. Nothing here sorts, so callers must add hits in ascending
 * page order for the moves by page to land correctly.
 */
#include "analysis/text/pdf_search_result.h"

void PDFSearchResult::addResultItem(PDFSearchResultItemRef item) {
    if (item) {
        const long long number = item->number();
        // The size before the push is the slot the item takes in `given_`.
        entries_.push_back({number, kGiven, {static_cast<std::uint32_t>(given_.size()), 0}});
        given_.push_back(std::move(item));
    }
}

void PDFSearchResult::addPageHits(const PDFParsePageRef& page,
                                  const std::vector<PDFParsePage::Hit>& hits) {
    if (!page || hits.empty()) {
        return;
    }
    const auto number = static_cast<long long>(page->number());
    const auto index = static_cast<std::uint32_t>(pages_.size());
    pages_.push_back(page);
    for (const PDFParsePage::Hit hit : hits) {
        entries_.push_back({number, index, hit});
    }
}

PDFSearchResultItemRef PDFSearchResult::itemAt(long long index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    const Entry& entry = entries_[static_cast<std::size_t>(index)];
    if (entry.page == kGiven) {
        return given_[entry.hit.first];
    }
    return std::make_shared<const PDFSearchResultItem>(entry.number,
                                                       pages_[entry.page]->hitBlock(entry.hit));
}

long long PDFSearchResult::nextIndex() const {
    // With three hits, index 2 wraps to 0; an empty result also gives 0, which itemAt answers with
    // null.
    return curResultIndex_ + 1 < count() ? curResultIndex_ + 1 : 0;
}

long long PDFSearchResult::prevIndex() const {
    return curResultIndex_ > 0 ? curResultIndex_ - 1 : count() - 1;
}

void PDFSearchResult::moveResultBeforePage(long long page) {
    // For hits on pages 2, 5, 5, 9, page 6 gives index 2, while page 1 finds none and gives index
    // 3.
    for (long long i = count() - 1; i >= 0; --i) {
        if (entries_[static_cast<std::size_t>(i)].number <= page) {
            curResultIndex_ = i;
            return;
        }
    }
    curResultIndex_ = count() - 1;
}

void PDFSearchResult::moveResultAfterPage(long long page) {
    for (long long i = 0; i < count(); ++i) {
        if (entries_[static_cast<std::size_t>(i)].number >= page) {
            curResultIndex_ = i;
            return;
        }
    }
}
