/*
 * Keeps shared elements in lists keyed by page, and answers what kind is selected by casting over
 * a flattened copy of them. select() clears the whole map before adding, so it leaves at most one
 * element; more can only come from callers that add through the reference
 * selectionElementsWithPage returns.
 */
#include "analysis/text/pdf_element_selection.h"

#include <algorithm>

#include "analysis/images/pdf_image.h"
#include "analysis/text/pdf_text.h"
#include "analysis/text/pdf_text_block.h"

namespace {

std::uint64_t pageNumberOf(const PDFImage& image) {
    // An image without page info counts as page 0, so two such images match when their seq is
    // equal.
    return image.pageInfo() ? image.pageInfo()->number() : 0;
}

}  // namespace

bool PDFElementSelection::isSelectedText() const {
    const std::vector<PDFElementRef> elements = selectionElements();
    return std::any_of(elements.begin(), elements.end(), [](const PDFElementRef& e) {
        return dynamic_cast<const PDFText*>(e.get()) != nullptr ||
               dynamic_cast<const PDFTextBlock*>(e.get()) != nullptr;
    });
}

bool PDFElementSelection::isSelectedImage() const {
    const std::vector<PDFElementRef> elements = selectionElements();
    return std::any_of(elements.begin(), elements.end(), [](const PDFElementRef& e) {
        return dynamic_cast<const PDFImage*>(e.get()) != nullptr;
    });
}

void PDFElementSelection::select(PDFElementRef element, long long page) {
    if (!element) {
        return;
    }
    // The lookup may create an empty entry, which does not linger because both ways out below
    // clear the map.
    const std::vector<PDFElementRef>& entry = selectionElementsWithPage(page);
    const auto* image = dynamic_cast<const PDFImage*>(element.get());
    // Images are matched by page number and seq, not by pointer, so another object for the same
    // image also toggles it off. Text has no such toggle and stays selected.
    if (image != nullptr && !entry.empty() &&
        dynamic_cast<const PDFImage*>(entry.front().get()) != nullptr) {
        for (const PDFElementRef& selected : entry) {
            const auto* other = dynamic_cast<const PDFImage*>(selected.get());
            if (other != nullptr && pageNumberOf(*other) == pageNumberOf(*image) &&
                other->seq() == image->seq()) {
                pageSelection_.clear();
                return;
            }
        }
    }
    // This destroys the vector `entry` refers to, hence the fresh lookup on the next line.
    pageSelection_.clear();
    selectionElementsWithPage(page).push_back(std::move(element));
}

std::vector<PDFElementRef> PDFElementSelection::selectionElements() const {
    std::vector<PDFElementRef> all;
    for (const auto& [page, elements] : pageSelection_) {
        all.insert(all.end(), elements.begin(), elements.end());
    }
    return all;
}

std::vector<PDFElementRef>& PDFElementSelection::selectionElementsWithPage(long long page) {
    return pageSelection_[page];
}
