// An ordered run of characters: a search hit or a line of a page.
#pragma once

#include <vector>

#include "analysis/text/pdf_element.h"
#include "analysis/text/pdf_text.h"

class PDFTextBlock : public PDFElement {
  public:
    PDFTextBlock() = default;
    // Holds the texts in order; nulls are dropped.
    explicit PDFTextBlock(std::vector<PDFTextRef> texts);

    // Appends the text; null is ignored.
    void addPDFText(PDFTextRef text);

    qm::RectD boundsForView(const QObject* view) const override;
    bool isPointInArea(qm::PointD point, const QObject* view) const override;
    std::optional<qm::Path> selectAreaForView(const QObject* view) const override;
    // The smallest rectangle enclosing every element rectangle of positive width and height;
    // the zero rectangle when there is none.
    qm::RectD rectInPDF() const override;

    const std::vector<PDFTextRef>& textArray() const { return textArray_; }
    // The strings of the texts in order, a space before each text after a word gap (the first
    // text's gap excepted).
    std::u16string string() const;

    // The union that skips rectangles of zero or negative width or height.
    static qm::RectD unite(const qm::RectD& a, const qm::RectD& b);

  private:
    std::vector<PDFTextRef> textArray_;
};

using PDFTextBlockRef = std::shared_ptr<const PDFTextBlock>;
