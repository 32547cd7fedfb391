// The hits of one search in page order, with a current hit that wraps at both ends. Hits found
// in pages are kept as character ranges; a hit's item and block are made when it is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/pipeline/pdf_parse_page.h"
#include "analysis/text/pdf_search_result_item.h"

class PDFSearchResult {
  public:
    PDFSearchResult() = default;

    // Appends the item; null is ignored.
    void addResultItem(PDFSearchResultItemRef item);
    // Appends the page's hits, each under the page's number; nothing for a null page.
    void addPageHits(const PDFParsePageRef& page, const std::vector<PDFParsePage::Hit>& hits);
    long long count() const { return static_cast<long long>(entries_.size()); }

    // The item at the current, next or previous index; null when that index is outside
    // 0..count − 1. A hit found in a page gets a new item, holding a new block, at each call.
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
    // A hit: either an item given whole (`page` is kGiven and `hit.first` indexes `given_`)
    // or a range of characters of `pages_[page]`.
    struct Entry {
        long long number = 0;
        std::uint32_t page = 0;
        PDFParsePage::Hit hit;
    };
    static constexpr std::uint32_t kGiven = UINT32_MAX;

    PDFSearchResultItemRef itemAt(long long index) const;

    std::u16string searchText_;
    std::vector<Entry> entries_;
    std::vector<PDFParsePageRef> pages_;
    std::vector<PDFSearchResultItemRef> given_;
    long long curResultIndex_ = 0;
};
