// The characters of one page as its parse collects them: each character's text in one shared
// pool of code units, its rectangle and its flags, addressed by index. No character is an object
// of its own, so collecting allocates only when a pool grows. `release` turns the collection into
// the page's compact, immutable texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pipeline/pdf_parse_page_info.h"
#include "analysis/text/pdf_page_texts.h"
#include "platform/geometry.h"

class PDFTextCollection {
  public:
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Appends a character; its text is cut to PDFText::kMaxUnits code units. False, and nothing
    // appended, when the page's text would grow past what a page holds.
    bool append(std::u16string_view text, const qm::RectD& rect, bool isVertical);

    std::u16string_view string(std::size_t i) const {
        return std::u16string_view(units_).substr(entries_[i].start, entries_[i].size);
    }
    qm::RectD rect(std::size_t i) const { return {x_[i], y_[i], width_[i], height_[i]}; }
    bool isVertical(std::size_t i) const { return has(i, PDFPageTexts::kVertical); }
    bool isAfterNewLine(std::size_t i) const { return has(i, PDFPageTexts::kAfterNewLine); }
    void setIsAfterNewLine(std::size_t i, bool value) {
        set(i, PDFPageTexts::kAfterNewLine, value);
    }
    bool hasSpaceBefore(std::size_t i) const { return has(i, PDFPageTexts::kSpaceBefore); }
    void setHasSpaceBefore(std::size_t i, bool value) { set(i, PDFPageTexts::kSpaceBefore, value); }

    // Drops every character for whose rectangle `outside` answers true, keeping the others in
    // order with their flags. A line break or word gap before dropped characters passes to the
    // next character kept.
    template <typename Predicate>
    void removeIf(Predicate outside) {
        std::size_t kept = 0;
        std::uint8_t carried = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (outside(rect(i))) {
                carried |=
                    entries_[i].flags & (PDFPageTexts::kAfterNewLine | PDFPageTexts::kSpaceBefore);
            } else {
                entries_[kept] = entries_[i];
                if (kept > 0) {
                    carry(kept, carried);
                }
                carried = 0;
                x_[kept] = x_[i];
                y_[kept] = y_[i];
                width_[kept] = width_[i];
                height_[kept] = height_[i];
                ++kept;
            }
        }
        entries_.resize(kept);
        x_.resize(kept);
        y_.resize(kept);
        width_.resize(kept);
        height_.resize(kept);
    }

    // The page's texts, made of the characters in order; the collection is left empty.
    PDFPageTexts release(PDFPageInfoRef pageInfo);

  private:
    struct Entry {
        std::uint32_t start = 0;
        std::uint16_t size = 0;
        std::uint8_t flags = 0;
    };

    bool has(std::size_t i, std::uint8_t flag) const { return (entries_[i].flags & flag) != 0; }
    // Gives character `i` the line break, else the word gap, among `flags` of characters
    // dropped before it.
    void carry(std::size_t i, std::uint8_t flags);
    void set(std::size_t i, std::uint8_t flag, bool value) {
        entries_[i].flags =
            static_cast<std::uint8_t>(value ? entries_[i].flags | flag : entries_[i].flags & ~flag);
    }

    std::u16string units_;
    std::vector<Entry> entries_;
    // The rectangles, one column per coordinate.
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> width_;
    std::vector<double> height_;
};
