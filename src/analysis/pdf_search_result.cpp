/*
 * Stores search hits with the index of the current one, and moves it by step or by page. The page
 * jumps scan the list and rely on hits having been added in page order.
 */
#include "analysis/pdf_search_result.h"

void PDFSearchResult::addResultItem(PDFSearchResultItemRef item) {
    if (item) {
        items_.push_back(std::move(item));
    }
}

PDFSearchResultItemRef PDFSearchResult::itemAt(long long index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index)];
}

long long PDFSearchResult::nextIndex() const {
    return curResultIndex_ + 1 < count() ? curResultIndex_ + 1 : 0;
}

long long PDFSearchResult::prevIndex() const {
    return curResultIndex_ > 0 ? curResultIndex_ - 1 : count() - 1;
}

// With hits on pages 2, 5 and 5, page 5 selects index 2 and page 3 selects index 0.
void PDFSearchResult::moveResultBeforePage(long long page) {
    for (long long i = count() - 1; i >= 0; --i) {
        if (items_[static_cast<std::size_t>(i)]->number() <= page) {
            curResultIndex_ = i;
            return;
        }
    }
    curResultIndex_ = count() - 1;
}

// For the same hits, page 3 selects index 1.
void PDFSearchResult::moveResultAfterPage(long long page) {
    for (long long i = 0; i < count(); ++i) {
        if (items_[static_cast<std::size_t>(i)]->number() >= page) {
            curResultIndex_ = i;
            return;
        }
    }
}
