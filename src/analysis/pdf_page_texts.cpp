/*
 * Builds a text object for a character on access and finds the character that covers a page-text
 * unit by binary search.
 */
#include "analysis/pdf_page_texts.h"

#include <algorithm>
#include <memory>

PDFTextRef PDFPageTexts::operator[](std::size_t i) const {
    auto text =
        std::make_shared<PDFText>(pageInfo_, string(i), rect(i), isAfterNewLine(i), isVertical(i));
    text->setHasSpaceBefore(hasSpaceBefore(i));
    return text;
}

std::size_t PDFPageTexts::textAtUnit(std::size_t unit) const {
    if (unit >= pageText_.size()) {
        return npos;
    }
    // The last character starting at or before the unit.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), unit);
    if (after == starts_.begin()) {
        return npos;
    }
    const auto i = static_cast<std::size_t>(after - starts_.begin()) - 1;
    // With characters at units 0 and 2, unit 1 finds the first but lies past its end, so the
    // answer is npos.
    return unit < end(i) ? i : npos;
}
