/*
 * Turns selected elements into one UTF-16 string and decides whether a selection counts as text.
 * Characters and the parts of text blocks go through the same helper, so spacing follows one rule.
 */
#include "application/search/selection_text.h"

#include "analysis/text/pdf_text.h"
#include "analysis/text/pdf_text_block.h"

namespace qm {

namespace {

void append(std::u16string& out, const PDFText& text) {
    if (text.isAfterNewLine()) {
        // The line break wins over the space, and a space never opens the output: "a", then "b"
        // with a gap, gives "a b".
        out += u'\n';
    } else if (text.hasSpaceBefore() && !out.empty()) {
        // A word gap has no character of its own; the page text reads it as a space.
        out += u' ';
    }
    out += text.string();
}

}  // namespace

std::u16string selectionText(const std::vector<PDFElementRef>& elements) {
    std::u16string out;
    for (const PDFElementRef& element : elements) {
        if (const auto* const text = dynamic_cast<const PDFText*>(element.get())) {
            append(out, *text);
        } else if (const auto* const block = dynamic_cast<const PDFTextBlock*>(element.get())) {
            for (const PDFTextRef& part : block->textArray()) {
                append(out, *part);
            }
        }
    }
    return out;
}

bool selectionIsText(const std::vector<PDFElementRef>& elements) {
    if (elements.empty()) {
        return false;
    }
    // Only the first element decides: an image followed by characters answers false.
    const PDFElement* const first = elements.front().get();
    return dynamic_cast<const PDFText*>(first) != nullptr ||
           dynamic_cast<const PDFTextBlock*>(first) != nullptr;
}

}  // namespace qm
