/*
 * Holds one character's units either inline or in a heap buffer, with setString as the one place
 * that chooses between them; the constructors that take text and both copy operations go through
 * it. The view-space methods all derive from a zero rectangle, while rectInPDF gives the real one.
 */
#include "analysis/text/pdf_text.h"

#include <algorithm>

// A zero unit makes an empty text. The view into the parameter is good only until this constructor
// returns, which suffices because the delegated one copies the units.
PDFText::PDFText(PDFPageInfoRef pageInfo, char16_t unit, const qm::RectD& rect, bool isAfterNewLine,
                 bool isVertical)
    : PDFText(std::move(pageInfo),
              unit != 0 ? std::u16string_view(&unit, 1) : std::u16string_view(), rect,
              isAfterNewLine, isVertical) {}

PDFText::PDFText(PDFPageInfoRef pageInfo, std::u16string_view text, const qm::RectD& rect,
                 bool isAfterNewLine, bool isVertical)
    : pageInfo_(std::move(pageInfo)),
      rect_(rect),
      isAfterNewLine_(isAfterNewLine),
      isVertical_(isVertical) {
    setString(text);
}

// Written out because `heap_` is a unique_ptr and cannot be copied; setString gives the copy its
// own buffer.
PDFText::PDFText(const PDFText& other)
    : PDFElement(other),
      pageInfo_(other.pageInfo_),
      rect_(other.rect_),
      isAfterNewLine_(other.isAfterNewLine_),
      isVertical_(other.isVertical_),
      hasSpaceBefore_(other.hasSpaceBefore_) {
    setString(other.string());
}

PDFText& PDFText::operator=(const PDFText& other) {
    if (this != &other) {
        PDFElement::operator=(other);
        pageInfo_ = other.pageInfo_;
        rect_ = other.rect_;
        isAfterNewLine_ = other.isAfterNewLine_;
        isVertical_ = other.isVertical_;
        hasSpaceBefore_ = other.hasSpaceBefore_;
        setString(other.string());
    }
    return *this;
}

void PDFText::setString(std::u16string_view text) {
    // 4095 is the largest length the 12 bits of `size_` hold; 4096 would wrap to 0.
    text = text.substr(0, kMaxUnits);
    if (text.size() <= inline_.size()) {
        // Both branches copy before the old buffer is released, so `text` may view it. A short
        // text must then drop the buffer, since string() reads `heap_` whenever it is set.
        std::copy(text.begin(), text.end(), inline_.begin());
        heap_.reset();
    } else {
        auto units = std::make_unique<char16_t[]>(text.size());
        std::copy(text.begin(), text.end(), units.get());
        heap_ = std::move(units);
    }
    size_ = static_cast<std::uint16_t>(text.size());
}

bool operator==(const PDFText& a, const PDFText& b) {
    // Pages are compared by number, so separate info objects for one page are equal, and a missing
    // info counts as 0.
    const auto number = [](const PDFText& t) { return t.pageInfo_ ? t.pageInfo_->number() : 0; };
    return number(a) == number(b) && a.string() == b.string() && a.rect_ == b.rect_ &&
           a.isAfterNewLine_ == b.isAfterNewLine_ && a.isVertical_ == b.isVertical_ &&
           a.hasSpaceBefore_ == b.hasSpaceBefore_;
}

qm::RectD PDFText::boundsForView(const QObject*) const {
    return {};
}

bool PDFText::isPointInArea(qm::PointD point, const QObject* view) const {
    // With the zero bounds above, no point is inside.
    return isPointInBounds(point, view);
}

std::optional<qm::Path> PDFText::selectAreaForView(const QObject* view) const {
    return boundsPath(view);
}

qm::RectD PDFText::rectInPDF() const {
    return rect_;
}
