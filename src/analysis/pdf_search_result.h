// The hits of one search in page order, with a current hit that wraps at both ends.
#pragma once

#include <string>
#include <vector>

#include "analysis/pdf_search_result_item.h"

class PDFSearchResult {
  public:
    PDFSearchResult() = default;

    // Appends the item; null is ignored.
    void addResultItem(PDFSearchResultItemRef item);
    long long count() const { return static_cast<long long>(items_.size()); }

    // The item at the current, next or previous index; null when that index is outside
    // 0..count − 1.
    PDFSearchResultItemRef curResult() const { return itemAt(curResultIndex_); }
    PDFSearchResultItemRef nextResult() const { return itemAt(nextIndex()); }
    PDFSearchResultItemRef prevResult() const { return itemAt(prevIndex()); }

    void next() { curResultIndex_ = nextIndex(); }
    void prev() { curResultIndex_ = prevIndex(); }
    // Current + 1 while below count, else 0.
    long long nextIndex() const;
    // Current − 1 while current is above 0, else count − 1 (−1 for an empty result).
    long long prevIndex() const;

    // The last hit on or before `page`, else the last hit.
    void moveResultBeforePage(long long page);
    // The first hit on or after `page`; unchanged when there is none.
    void moveResultAfterPage(long long page);

    const std::u16string& searchText() const { return searchText_; }
    void setSearchText(std::u16string text) { searchText_ = std::move(text); }
    long long curResultIndex() const { return curResultIndex_; }

  private:
    PDFSearchResultItemRef itemAt(long long index) const;

    std::u16string searchText_;
    std::vector<PDFSearchResultItemRef> items_;
    long long curResultIndex_ = 0;
};
