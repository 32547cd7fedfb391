// One search hit: its page and the matched characters.
#pragma once

#include "analysis/text/pdf_element.h"

class PDFSearchResultItem {
  public:
    PDFSearchResultItem() = default;
    PDFSearchResultItem(long long number, PDFElementRef result)
        : number_(number), result_(std::move(result)) {}

    // 1-based page number; 0 when unset.
    long long number() const { return number_; }
    void setNumber(long long number) { number_ = number; }
    const PDFElementRef& result() const { return result_; }
    void setResult(PDFElementRef result) { result_ = std::move(result); }

  private:
    long long number_ = 0;
    PDFElementRef result_;
};

using PDFSearchResultItemRef = std::shared_ptr<const PDFSearchResultItem>;
