// The characters of one page in compact form. The page text (every character's text in order, a
// space where a word gap or a line break stands between two characters) is also the pool that
// holds the characters' texts: a character is its start in the page text, its flags and its
// rectangle, whose coordinates are kept exactly in packed columns. Elements (`PDFText`) are made
// only when asked for. Immutable once made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pipeline/pdf_parse_page_info.h"
#include "analysis/text/pdf_glyph_edges.h"
#include "analysis/text/pdf_packed_doubles.h"
#include "analysis/text/pdf_text.h"
#include "platform/geometry.h"

class PDFTextCollection;

class PDFPageTexts {
  public:
    // A character's flags.
    static constexpr std::uint8_t kAfterNewLine = 1;
    static constexpr std::uint8_t kVertical = 2;
    static constexpr std::uint8_t kSpaceBefore = 4;
    // The page text holds a space, with no glyph, just before the character's text.
    static constexpr std::uint8_t kSeparatorBefore = 8;

    // Code units of a page text at most: starts are kept in 32 bits.
    static constexpr std::size_t kMaxUnits = std::numeric_limits<std::uint32_t>::max() - 1;
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    PDFPageTexts() = default;

    const PDFPageInfoRef& pageInfo() const { return pageInfo_; }
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }

    std::u16string_view string(std::size_t i) const {
        return std::u16string_view(pageText_).substr(starts_[i], end(i) - starts_[i]);
    }
    qm::RectD rect(std::size_t i) const { return {x_.at(i, width_), y_[i], width_[i], height_[i]}; }
    bool isAfterNewLine(std::size_t i) const { return (flags_[i] & kAfterNewLine) != 0; }
    bool isVertical(std::size_t i) const { return (flags_[i] & kVertical) != 0; }
    bool hasSpaceBefore(std::size_t i) const { return (flags_[i] & kSpaceBefore) != 0; }

    // A new element holding character `i`, with the page's info.
    PDFTextRef operator[](std::size_t i) const;
    // New elements holding the `count` characters from `first`, made together.
    std::vector<PDFTextRef> elements(std::size_t first, std::size_t count) const;

    const std::u16string& pageText() const { return pageText_; }
    // The character whose text holds code unit `unit` of the page text; npos for a space that
    // stands between two characters and for a unit past the end. Looking up units in ascending
    // order is quicker from the character found last (`near`).
    std::size_t textAtUnit(std::size_t unit, std::size_t near = 0) const;

    // Walks the characters as elements, each made when reached.
    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PDFTextRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PDFTextRef;

        Iterator() = default;
        Iterator(const PDFPageTexts* texts, std::size_t index) : texts_(texts), index_(index) {}

        PDFTextRef operator*() const { return (*texts_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.index_ == b.index_;
        }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }

      private:
        const PDFPageTexts* texts_ = nullptr;
        std::size_t index_ = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

  private:
    friend class PDFTextCollection;

    // Where character `i`'s text ends in the page text.
    std::size_t end(std::size_t i) const {
        if (i + 1 == starts_.size()) {
            return pageText_.size();
        }
        return starts_[i + 1] - ((flags_[i + 1] & kSeparatorBefore) != 0 ? 1 : 0);
    }

    PDFPageInfoRef pageInfo_;
    std::u16string pageText_;
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint8_t> flags_;
    // The rectangles, one column per coordinate.
    PDFGlyphEdges x_;
    PDFPackedDoubles y_;
    PDFPackedDoubles width_;
    PDFPackedDoubles height_;
};
