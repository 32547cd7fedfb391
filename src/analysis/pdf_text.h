// One decoded character of a page with its rectangle.
#pragma once

#include <string_view>

#include "analysis/pdf_element.h"
#include "analysis/pdf_parse_page_info.h"

class PDFText : public PDFElement {
  public:
    PDFText() = default;
    PDFText(PDFPageInfoRef pageInfo, char16_t unit, const qm::RectD& rect,
            bool isAfterNewLine = false, bool isVertical = false);

    qm::RectD boundsForView(const QObject* view) const override;
    bool isPointInArea(qm::PointD point, const QObject* view) const override;
    std::optional<qm::Path> selectAreaForView(const QObject* view) const override;
    qm::RectD rectInPDF() const override;

    const PDFPageInfoRef& pageInfo() const { return pageInfo_; }
    void setPageInfo(PDFPageInfoRef pageInfo) { pageInfo_ = std::move(pageInfo); }
    // The character's one UTF-16 code unit; empty for a text made without one.
    std::u16string_view string() const {
        return unit_ != 0 ? std::u16string_view(&unit_, 1) : std::u16string_view();
    }
    char16_t unit() const { return unit_; }
    void setString(char16_t unit) { unit_ = unit; }
    const qm::RectD& rect() const { return rect_; }
    void setRect(const qm::RectD& rect) { rect_ = rect; }
    bool isAfterNewLine() const { return isAfterNewLine_; }
    void setIsAfterNewLine(bool value) { isAfterNewLine_ = value; }
    bool isVertical() const { return isVertical_; }
    void setIsVertical(bool value) { isVertical_ = value; }
    // The character stands a word gap after the one before it on its line: the page text reads
    // a space between them, a space that has no glyph of its own.
    bool hasSpaceBefore() const { return hasSpaceBefore_; }
    void setHasSpaceBefore(bool value) { hasSpaceBefore_ = value; }

  private:
    PDFPageInfoRef pageInfo_;
    qm::RectD rect_;
    // Pages hold many characters: one unit, not a string.
    char16_t unit_ = 0;
    bool isAfterNewLine_ = false;
    bool isVertical_ = false;
    bool hasSpaceBefore_ = false;
};

using PDFTextRef = std::shared_ptr<const PDFText>;
