/*
 * Makes lines, search hits and blocks from a page's stored characters when they are asked for.
 * Storing texts also puts a fresh Derived in place, whose once flags let several reading threads
 * ask for the lines or the search index while one of them makes it. A search works in units of the
 * page text and maps each match back to character indices, from which the elements are made. The
 * setters take no lock, so they must be done before other threads read the page.
 */
#include "analysis/pipeline/pdf_parse_page.h"

#include "analysis/text/pdf_text_collection.h"

namespace {

// Runs one past the last index to close the final line: with 5 texts and a new line before index
// 3, it makes elements(0, 3), then elements(3, 2).
std::vector<PDFTextBlockRef> linesOf(const PDFPageTexts& texts) {
    std::vector<PDFTextBlockRef> lines;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= texts.size(); ++i) {
        if (i == texts.size() || texts.isAfterNewLine(i)) {
            lines.push_back(std::make_shared<const PDFTextBlock>(texts.elements(start, i - start)));
            start = i;
        }
    }
    if (lines.empty()) {
        lines.push_back(std::make_shared<const PDFTextBlock>());
    }
    return lines;
}

}  // namespace

const std::optional<std::vector<PDFTextBlockRef>>& PDFParsePage::textLines() const {
    Derived& derived = *derived_;
    std::call_once(derived.linesOnce, [&] {
        // Without texts the flag is used up all the same; the lines stay none until setTexts()
        // brings a new Derived.
        if (texts_) {
            derived.lines = linesOf(*texts_);
        }
    });
    return derived.lines;
}

void PDFParsePage::setTextLines(std::vector<PDFTextBlockRef> lines) {
    Derived& derived = *derived_;
    // Uses up the flag, so that a later textLines() does not replace these lines with ones made
    // from the texts.
    std::call_once(derived.linesOnce, [] {});
    derived.lines = std::move(lines);
}

void PDFParsePage::setTexts(PDFPageTexts texts) {
    // A once flag cannot be reset, so new texts need a new Derived. This also drops lines given to
    // setTextLines() before.
    derived_ = std::make_unique<Derived>();
    texts_ = std::move(texts);
}

void PDFParsePage::setTexts(const std::vector<PDFTextRef>& texts) {
    PDFTextCollection collection;
    PDFPageInfoRef info = pageInfo_;
    for (const PDFTextRef& text : texts) {
        if (!text) {
            continue;
        }
        if (!info) {
            // Only the collection gets this info; pageInfo_ and so number() stay as they were.
            info = text->pageInfo();
        }
        // The flags go to the last entry, so they are set only when this text became that entry.
        if (collection.append(text->string(), text->rect(), text->isVertical())) {
            collection.setIsAfterNewLine(collection.size() - 1, text->isAfterNewLine());
            collection.setHasSpaceBefore(collection.size() - 1, text->hasSpaceBefore());
        }
    }
    setTexts(collection.release(std::move(info)));
}

const std::u16string& PDFParsePage::pageText() const {
    static const std::u16string none;
    return texts_ ? texts_->pageText() : none;
}

std::vector<PDFParsePage::Hit> PDFParsePage::searchHits(std::u16string_view text) const {
    std::vector<Hit> hits;
    if (!texts_) {
        return hits;
    }
    const PDFPageTexts& texts = *texts_;
    Derived& derived = *derived_;
    std::call_once(derived.searchOnce, [&] {
        derived.index = std::make_unique<const PDFTextSearch>(texts.pageText());
    });
    const std::size_t units = texts.pageText().size();
    constexpr std::size_t npos = PDFPageTexts::npos;
    // Matches come in ascending order: each lookup starts from the character found before.
    std::size_t near = 0;
    for (const PDFTextSearch::Match& match : derived.index->find(text)) {
        if (match.length == 0 || match.location >= units) {
            continue;
        }
        // The hit covers the glyphs of its characters; the spaces between them have none.
        std::size_t firstUnit = match.location;
        // The last unit is inclusive and cut to the page text: a match at 10 of length 4 in 12
        // units ends at 11.
        std::size_t lastUnit = std::min(match.location + match.length, units) - 1;
        std::size_t first = npos;
        while (firstUnit <= lastUnit && (first = texts.textAtUnit(firstUnit, near)) == npos) {
            ++firstUnit;
        }
        if (first == npos) {
            continue;
        }
        near = first;
        std::size_t last = npos;
        // Needs no lower bound: the walk down meets the character found at firstUnit at the
        // latest.
        while ((last = texts.textAtUnit(lastUnit, near)) == npos) {
            --lastUnit;
        }
        // A page text holds fewer than 2^32 units, hence fewer characters.
        hits.push_back(
            {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last - first + 1)});
    }
    return hits;
}

PDFTextBlockRef PDFParsePage::hitBlock(Hit hit) const {
    if (!texts_ || hit.first >= texts_->size()) {
        return std::make_shared<const PDFTextBlock>();
    }
    // A hit reaching past the end is cut: first 8 and count 5 on 10 texts give 2 elements.
    const std::size_t count = std::min<std::size_t>(hit.count, texts_->size() - hit.first);
    return std::make_shared<const PDFTextBlock>(texts_->elements(hit.first, count));
}

std::vector<PDFTextBlockRef> PDFParsePage::searchWithText(std::u16string_view text) const {
    std::vector<PDFTextBlockRef> blocks;
    for (const Hit hit : searchHits(text)) {
        blocks.push_back(hitBlock(hit));
    }
    return blocks;
}
