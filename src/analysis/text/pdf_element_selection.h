// The document window's selected elements by 1-based page number; every selection replaces the
// previous one.
#pragma once

#include <map>
#include <vector>

#include "analysis/text/pdf_element.h"

class PDFElementSelection {
  public:
    PDFElementSelection() = default;

    // True when any page has an entry, even an empty one.
    bool isSelected() const { return !pageSelection_.empty(); }
    bool isSelectedText() const;
    bool isSelectedImage() const;

    // Selects `element` alone; selecting the selected image again clears the selection. Null
    // changes nothing.
    void select(PDFElementRef element, long long page);
    // Every page's elements, in ascending page order.
    std::vector<PDFElementRef> selectionElements() const;
    // The page's entry, created empty when absent.
    std::vector<PDFElementRef>& selectionElementsWithPage(long long page);
    void removeAllSelectionElements() { pageSelection_.clear(); }

  private:
    std::map<long long, std::vector<PDFElementRef>> pageSelection_;
};
