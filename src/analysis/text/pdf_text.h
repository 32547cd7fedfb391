// One decoded character of a page with its rectangle. Its text is one or more UTF-16 code units:
// a ligature glyph reads as its letters, a character beyond the basic plane as a surrogate pair.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "analysis/pipeline/pdf_parse_page_info.h"
#include "analysis/text/pdf_element.h"

class PDFText : public PDFElement {
  public:
    // Code units kept of one character's text at most.
    static constexpr std::size_t kMaxUnits = 4095;

    PDFText() = default;
    PDFText(PDFPageInfoRef pageInfo, char16_t unit, const qm::RectD& rect,
            bool isAfterNewLine = false, bool isVertical = false);
    PDFText(PDFPageInfoRef pageInfo, std::u16string_view text, const qm::RectD& rect,
            bool isAfterNewLine = false, bool isVertical = false);
    PDFText(const PDFText& other);
    PDFText& operator=(const PDFText& other);
    PDFText(PDFText&&) noexcept = default;
    PDFText& operator=(PDFText&&) noexcept = default;
    ~PDFText() override = default;

    qm::RectD boundsForView(const QObject* view) const override;
    bool isPointInArea(qm::PointD point, const QObject* view) const override;
    std::optional<qm::Path> selectAreaForView(const QObject* view) const override;
    qm::RectD rectInPDF() const override;

    const PDFPageInfoRef& pageInfo() const { return pageInfo_; }
    void setPageInfo(PDFPageInfoRef pageInfo) { pageInfo_ = std::move(pageInfo); }
    // The character's code units; empty for a text made without any.
    std::u16string_view string() const { return {heap_ ? heap_.get() : inline_.data(), size_}; }
    void setString(std::u16string_view text);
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

    // The same character: same page number, text, rectangle and flags. Pages make a new element
    // each time a character is asked for, so elements are compared by what they hold.
    friend bool operator==(const PDFText& a, const PDFText& b);

  private:
    PDFPageInfoRef pageInfo_;
    qm::RectD rect_;
    // Pages hold many characters: texts of up to three units are kept inline, longer ones apart.
    std::unique_ptr<char16_t[]> heap_;
    std::array<char16_t, 3> inline_{};
    std::uint16_t size_ : 12 = 0;
    bool isAfterNewLine_ : 1 = false;
    bool isVertical_ : 1 = false;
    bool hasSpaceBefore_ : 1 = false;
};

using PDFTextRef = std::shared_ptr<const PDFText>;
