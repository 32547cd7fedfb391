#include "analysis/text/pdf_page_texts.h"

#include <algorithm>
#include <memory>

PDFTextRef PDFPageTexts::operator[](std::size_t i) const {
    auto text =
        std::make_shared<PDFText>(pageInfo_, string(i), rect(i), isAfterNewLine(i), isVertical(i));
    text->setHasSpaceBefore(hasSpaceBefore(i));
    return text;
}

std::vector<PDFTextRef> PDFPageTexts::elements(std::size_t first, std::size_t count) const {
    std::vector<PDFTextRef> texts;
    if (count == 0) {
        return texts;
    }
    // One allocation holds them all; each reference shares it.
    const auto block = std::make_shared<PDFText[]>(count);
    texts.reserve(count);
    double x = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        // Edges that follow the glyph before are computed from it, as the edges were made.
        x = k > 0 && x_.follows(i) ? x + width_[i - 1] : x_.at(i, width_);
        PDFText& text = block[k];
        text.setPageInfo(pageInfo_);
        text.setString(string(i));
        text.setRect({x, y_[i], width_[i], height_[i]});
        text.setIsAfterNewLine(isAfterNewLine(i));
        text.setIsVertical(isVertical(i));
        text.setHasSpaceBefore(hasSpaceBefore(i));
        texts.emplace_back(block, &text);
    }
    return texts;
}

std::size_t PDFPageTexts::textAtUnit(std::size_t unit, std::size_t near) const {
    if (unit >= pageText_.size()) {
        return npos;
    }
    // The last character starting at or before the unit, searched for in steps that double
    // from `near` when that character starts at or before it.
    std::size_t low = 0;
    std::size_t high = starts_.size();
    if (near < starts_.size() && starts_[near] <= unit) {
        low = near;
        std::size_t step = 1;
        while (low + step < starts_.size() && starts_[low + step] <= unit) {
            low += step;
            step *= 2;
        }
        high = std::min(starts_.size(), low + step);
    }
    const auto begin = starts_.begin() + static_cast<std::ptrdiff_t>(low);
    const auto after =
        std::upper_bound(begin, starts_.begin() + static_cast<std::ptrdiff_t>(high), unit);
    if (after == starts_.begin()) {
        return npos;
    }
    const auto i = static_cast<std::size_t>(after - starts_.begin()) - 1;
    return unit < end(i) ? i : npos;
}
