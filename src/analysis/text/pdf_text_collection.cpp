/*
 * Gathers a page's characters into parallel columns plus one pool of code units, then packs them
 * into the page's final text. Each entry points into the pool by offset and size, and the same
 * index addresses its flags and its four coordinates, so the columns must grow and shrink
 * together. Dropping characters leaves their units in the pool; packing copies only those that
 * entries still refer to.
 */
#include "analysis/text/pdf_text_collection.h"

#include <utility>

#include "analysis/text/pdf_text.h"
#include "analysis/text/pdf_word_gap.h"

bool PDFTextCollection::append(std::u16string_view text, const qm::RectD& rect, bool isVertical) {
    text = text.substr(0, PDFText::kMaxUnits);
    // Each character may add a space before it in the page text.
    if (units_.size() + entries_.size() + text.size() + 1 > PDFPageTexts::kMaxUnits) {
        return false;
    }
    // The start offset is the pool's size before the append below, so the entry has to be pushed
    // first.
    entries_.push_back({static_cast<std::uint32_t>(units_.size()),
                        static_cast<std::uint16_t>(text.size()),
                        isVertical ? PDFPageTexts::kVertical : std::uint8_t{0}});
    units_.append(text);
    x_.push_back(rect.origin.x);
    y_.push_back(rect.origin.y);
    width_.push_back(rect.size.width);
    height_.push_back(rect.size.height);
    return true;
}

PDFPageTexts PDFTextCollection::release(PDFPageInfoRef pageInfo) {
    PDFPageTexts texts;
    texts.pageInfo_ = std::move(pageInfo);
    const std::size_t count = entries_.size();
    // Counted from the entries because the pool may still hold units of removed characters.
    std::size_t units = 0;
    for (const Entry& entry : entries_) {
        units += entry.size;
    }
    texts.starts_.reserve(count);
    texts.flags_.reserve(count);
    // Room for a separator before one character in four; with more of them the string just grows.
    texts.pageText_.reserve(units + count / 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t flags = entries_[i].flags;
        // A word gap, and the end of a line, read as a space.
        if (i > 0 && ((flags & PDFPageTexts::kSpaceBefore) != 0 ||
                      ((flags & PDFPageTexts::kAfterNewLine) != 0 &&
                       qm::canSeparate(string(i - 1), string(i))))) {
            // Pushed before the start offset is taken, so a character's range excludes its
            // separator: "ab" then "c" with a word gap gives "ab c" with starts 0 and 3.
            texts.pageText_.push_back(u' ');
            flags |= PDFPageTexts::kSeparatorBefore;
        }
        texts.starts_.push_back(static_cast<std::uint32_t>(texts.pageText_.size()));
        texts.flags_.push_back(flags);
        texts.pageText_.append(string(i));
    }
    texts.pageText_.shrink_to_fit();
    texts.x_ = PDFGlyphEdges(x_, width_);
    texts.y_ = PDFPackedDoubles(y_);
    texts.width_ = PDFPackedDoubles(width_);
    texts.height_ = PDFPackedDoubles(height_);
    units_.clear();
    entries_.clear();
    x_.clear();
    y_.clear();
    width_.clear();
    height_.clear();
    return texts;
}

void PDFTextCollection::carry(std::size_t i, std::uint8_t flags) {
    // A line break wins over a word gap. The gap is rechecked against the previous kept character,
    // now the neighbour, so `i` must be above 0 and entry `i` already moved into place.
    if ((flags & PDFPageTexts::kAfterNewLine) != 0) {
        set(i, PDFPageTexts::kAfterNewLine, true);
    } else if ((flags & PDFPageTexts::kSpaceBefore) != 0 && !has(i, PDFPageTexts::kAfterNewLine) &&
               qm::canSeparate(string(i - 1), string(i))) {
        set(i, PDFPageTexts::kSpaceBefore, true);
    }
}
