// The analysis result of one page: its characters, their lines and its image placements. The
// page parser fills it on the parse thread; afterwards it is only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/images/pdf_image.h"
#include "analysis/pipeline/pdf_parse_page_info.h"
#include "analysis/text/pdf_page_texts.h"
#include "analysis/text/pdf_text.h"
#include "analysis/text/pdf_text_block.h"
#include "analysis/text/pdf_text_search.h"

class PDFParsePage {
  public:
    PDFParsePage() = default;
    explicit PDFParsePage(PDFPageInfoRef pageInfo) : pageInfo_(std::move(pageInfo)) {}

    // The page info's number; 0 without one.
    std::uint64_t number() const { return pageInfo_ ? pageInfo_->number() : 0; }

    // The characters a search hit covers: `count` texts from index `first`.
    struct Hit {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    // One hit per match, overlapping matches included, in order of position; empty for an
    // empty search text or a page without texts. No element is made.
    std::vector<Hit> searchHits(std::u16string_view text) const;
    // The block holding a hit's characters, made now; empty for a hit outside the texts.
    PDFTextBlockRef hitBlock(Hit hit) const;
    // The blocks of every hit of `searchHits`.
    std::vector<PDFTextBlockRef> searchWithText(std::u16string_view text) const;

    void releaseImage() { images_.reset(); }

    // Stores the texts and builds the page text searched later. The lines and the folded page
    // text are made from the texts when first asked for, from whichever thread asks.
    void setTexts(PDFPageTexts texts);
    // The same from elements (nulls dropped), kept in compact form with the page's info (the
    // first text's when the page has none).
    void setTexts(const std::vector<PDFTextRef>& texts);

    const PDFPageInfoRef& pageInfo() const { return pageInfo_; }
    void setPageInfo(PDFPageInfoRef pageInfo) { pageInfo_ = std::move(pageInfo); }
    // None until `setTexts` (a page whose scan failed keeps none).
    const std::optional<PDFPageTexts>& texts() const { return texts_; }
    // The texts in lines, a line starting at each text after a new line; at least one line
    // when there are texts. None without texts.
    const std::optional<std::vector<PDFTextBlockRef>>& textLines() const;
    // Replaces the lines; not while other threads read the page.
    void setTextLines(std::vector<PDFTextBlockRef> lines);
    const std::optional<std::vector<PDFImageRef>>& images() const { return images_; }
    void setImages(std::vector<PDFImageRef> images) { images_ = std::move(images); }

    // The strings of the texts in order, a space where a word gap or a line break stands between
    // two of them.
    const std::u16string& pageText() const;

  private:
    PDFPageInfoRef pageInfo_;
    std::optional<PDFPageTexts> texts_;
    std::optional<std::vector<PDFImageRef>> images_;
    // What is made from the texts once, when first asked for: most pages are never shown in
    // lines or searched.
    struct Derived {
        std::once_flag linesOnce;
        std::optional<std::vector<PDFTextBlockRef>> lines;
        std::once_flag searchOnce;
        std::unique_ptr<const PDFTextSearch> index;
    };
    std::unique_ptr<Derived> derived_ = std::make_unique<Derived>();
};

using PDFParsePageRef = std::shared_ptr<const PDFParsePage>;
