/*
 * Presents a list of texts as one element by combining what each text reports about itself.
 * Rectangles are folded one after another through `unite`, starting from a zero rectangle that the
 * union ignores. A point hits the block when it hits one of its texts, so gaps between texts do
 * not count.
 */
#include "analysis/text/pdf_text_block.h"

#include <algorithm>

namespace {

bool hasArea(const qm::RectD& r) {
    return r.size.width > 0 && r.size.height > 0;
}

}  // namespace

PDFTextBlock::PDFTextBlock(std::vector<PDFTextRef> texts) : textArray_(std::move(texts)) {
    // Later loops dereference each element unchecked, so nulls must not get past here or
    // `addPDFText`.
    std::erase(textArray_, nullptr);
}

void PDFTextBlock::addPDFText(PDFTextRef text) {
    if (text) {
        textArray_.push_back(std::move(text));
    }
}

std::u16string PDFTextBlock::string() const {
    std::u16string text;
    text.reserve(textArray_.size());
    for (const PDFTextRef& character : textArray_) {
        // Tests the text built so far, not the index: leading texts with empty strings don't let a
        // space in.
        if (character->hasSpaceBefore() && !text.empty()) {
            text.push_back(u' ');
        }
        text.append(character->string());
    }
    return text;
}

qm::RectD PDFTextBlock::unite(const qm::RectD& a, const qm::RectD& b) {
    // Must come first: the next test returns `b` unchecked, which could be a rectangle without
    // area.
    if (!hasArea(a) && !hasArea(b)) {
        return {};
    }
    if (!hasArea(a)) {
        return b;
    }
    if (!hasArea(b)) {
        return a;
    }
    // {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0, 30, 15}.
    const double minX = std::min(a.origin.x, b.origin.x);
    const double minY = std::min(a.origin.y, b.origin.y);
    const double maxX = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double maxY = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return {minX, minY, maxX - minX, maxY - minY};
}

qm::RectD PDFTextBlock::boundsForView(const QObject* view) const {
    qm::RectD bounds;
    for (const PDFTextRef& text : textArray_) {
        bounds = unite(bounds, text->boundsForView(view));
    }
    return bounds;
}

bool PDFTextBlock::isPointInArea(qm::PointD point, const QObject* view) const {
    return std::any_of(textArray_.begin(), textArray_.end(),
                       [&](const PDFTextRef& text) { return text->isPointInArea(point, view); });
}

std::optional<qm::Path> PDFTextBlock::selectAreaForView(const QObject* view) const {
    qm::Path path;
    for (const PDFTextRef& text : textArray_) {
        // Rectangles stay separate here, and the result holds a path even for an empty block.
        path.addRect(text->boundsForView(view));
    }
    return path;
}

qm::RectD PDFTextBlock::rectInPDF() const {
    qm::RectD bounds;
    for (const PDFTextRef& text : textArray_) {
        bounds = unite(bounds, text->rectInPDF());
    }
    return bounds;
}
