/*
 * Joins a page's texts into one searchable string and derives lines and search hits from it.
 * setTexts builds pageText_ and, in parallel, unitToText_, which leads from each UTF-16 unit back
 * to its text. Lines and search index are made on first use behind once flags in derived_. Since
 * setTexts replaces derived_, it must not run while another thread reads the page.
 */
#include "analysis/pdf_parse_page.h"

#include <limits>

#include "analysis/pdf_word_gap.h"

namespace {

// The page-text unit of a space that stands between words or lines and has no glyph.
constexpr std::uint32_t kSeparator = std::numeric_limits<std::uint32_t>::max();

std::vector<PDFTextBlockRef> linesOf(const std::vector<PDFTextRef>& texts) {
    std::vector<PDFTextBlockRef> lines;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= texts.size(); ++i) {
        if (i == texts.size() || texts[i]->isAfterNewLine()) {
            lines.push_back(std::make_shared<const PDFTextBlock>(
                std::vector<PDFTextRef>(texts.begin() + static_cast<std::ptrdiff_t>(start),
                                        texts.begin() + static_cast<std::ptrdiff_t>(i))));
            start = i;
        }
    }
    // A page with texts set but none in the list still has one empty line.
    if (lines.empty()) {
        lines.push_back(std::make_shared<const PDFTextBlock>());
    }
    return lines;
}

}  // namespace

const std::optional<std::vector<PDFTextBlockRef>>& PDFParsePage::textLines() const {
    Derived& derived = *derived_;
    std::call_once(derived.linesOnce, [&] {
        if (texts_) {
            derived.lines = linesOf(*texts_);
        }
    });
    return derived.lines;
}

void PDFParsePage::setTextLines(std::vector<PDFTextBlockRef> lines) {
    Derived& derived = *derived_;
    // Uses up the once flag so that textLines does not overwrite the given lines. Call this after
    // setTexts, which would discard them.
    std::call_once(derived.linesOnce, [] {});
    derived.lines = std::move(lines);
}

void PDFParsePage::setTexts(std::vector<PDFTextRef> texts) {
    // Nulls go first, because the indexes stored in unitToText_ must match the final list and the
    // loop dereferences each text.
    std::erase(texts, nullptr);

    pageText_.clear();
    unitToText_.clear();
    pageText_.reserve(texts.size());
    unitToText_.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::u16string_view string = texts[i]->string();
        // A word gap, and the end of a line, read as a space.
        if (i > 0 &&
            (texts[i]->hasSpaceBefore() ||
             (texts[i]->isAfterNewLine() && qm::canSeparate(texts[i - 1]->string(), string)))) {
            // Both containers grow together. Texts "a" and "b" with a word gap give "a b" and the
            // entries 0, kSeparator, 1.
            pageText_.push_back(u' ');
            unitToText_.push_back(kSeparator);
        }
        pageText_.append(string);
        unitToText_.insert(unitToText_.end(), string.size(), static_cast<std::uint32_t>(i));
    }
    // Fresh once flags make lines and index be derived again from the new texts.
    derived_ = std::make_unique<Derived>();
    texts_ = std::move(texts);
}

std::vector<PDFTextBlockRef> PDFParsePage::searchWithText(std::u16string_view text) const {
    std::vector<PDFTextBlockRef> blocks;
    if (!texts_) {
        return blocks;
    }
    Derived& derived = *derived_;
    std::call_once(derived.searchOnce,
                   [&] { derived.index = std::make_unique<const PDFTextSearch>(pageText_); });
    for (const PDFTextSearch::Match& match : derived.index->find(text)) {
        if (match.length == 0 || match.location >= unitToText_.size()) {
            continue;
        }
        // The hit covers the glyphs of its characters; the spaces between them have none.
        std::size_t firstUnit = match.location;
        // The last unit is inclusive and is clamped to the end of the page text.
        std::size_t lastUnit = std::min(match.location + match.length, unitToText_.size()) - 1;
        // Trims separators from both ends of the hit. Searching " b" in "a b" matches units 1–2,
        // and the start moves to 2, so the block holds only "b".
        while (firstUnit <= lastUnit && unitToText_[firstUnit] == kSeparator) {
            ++firstUnit;
        }
        while (lastUnit > firstUnit && unitToText_[lastUnit] == kSeparator) {
            --lastUnit;
        }
        // A hit made up of separators alone has no text to show.
        if (firstUnit > lastUnit || unitToText_[firstUnit] == kSeparator) {
            continue;
        }
        const auto first = texts_->begin() + static_cast<std::ptrdiff_t>(unitToText_[firstUnit]);
        // The end iterator is one past the last text; a hit on part of a longer text takes in the
        // whole of it.
        const auto last = texts_->begin() + static_cast<std::ptrdiff_t>(unitToText_[lastUnit]) + 1;
        blocks.push_back(
            std::make_shared<const PDFTextBlock>(std::vector<PDFTextRef>(first, last)));
    }
    return blocks;
}
