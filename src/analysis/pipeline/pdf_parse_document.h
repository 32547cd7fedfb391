// The analysis result of one document: its pages by 1-based number. The parse thread installs
// and fills the table; the table reference is exchanged under the document's lock, and the
// pages are read only after the parse has finished.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "analysis/pipeline/pdf_parse_page.h"
#include "analysis/text/pdf_search_result.h"

using PDFPageTable = std::map<std::uint64_t, PDFParsePageRef>;

class PDFParseDocument {
  public:
    PDFParseDocument() = default;

    void setPageDic(std::shared_ptr<PDFPageTable> table);
    // Null until the parse installs a table.
    std::shared_ptr<PDFPageTable> pageDic() const;

    // The page stored under `number`, or null.
    PDFParsePageRef page(long long number) const;

    // The hits of every page in ascending page order; current index 0.
    PDFSearchResult searchWithText(std::u16string_view text) const;

  private:
    mutable std::mutex lock_;
    std::shared_ptr<PDFPageTable> pageDic_;
};
