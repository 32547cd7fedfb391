// One decoded character of a page with its rectangle.
#pragma once

#include <string>

#include "analysis/pdf_element.h"
#include "analysis/pdf_parse_page_info.h"

class PDFText : public PDFElement {
  public:
    PDFText() = default;
    PDFText(PDFPageInfoRef pageInfo, std::u16string string, const qm::RectD& rect,
            bool isAfterNewLine = false, bool isVertical = false);

    qm::RectD boundsForView(const QObject* view) const override;
    bool isPointInArea(qm::PointD point, const QObject* view) const override;
    std::optional<qm::Path> selectAreaForView(const QObject* view) const override;
    qm::RectD rectInPDF() const override;

    const PDFPageInfoRef& pageInfo() const { return pageInfo_; }
    void setPageInfo(PDFPageInfoRef pageInfo) { pageInfo_ = std::move(pageInfo); }
    // One UTF-16 code unit.
    const std::u16string& string() const { return string_; }
    void setString(std::u16string string) { string_ = std::move(string); }
    const qm::RectD& rect() const { return rect_; }
    void setRect(const qm::RectD& rect) { rect_ = rect; }
    bool isAfterNewLine() const { return isAfterNewLine_; }
    void setIsAfterNewLine(bool value) { isAfterNewLine_ = value; }
    bool isVertical() const { return isVertical_; }
    void setIsVertical(bool value) { isVertical_ = value; }

  private:
    PDFPageInfoRef pageInfo_;
    std::u16string string_;
    qm::RectD rect_;
    bool isAfterNewLine_ = false;
    bool isVertical_ = false;
};

using PDFTextRef = std::shared_ptr<const PDFText>;
