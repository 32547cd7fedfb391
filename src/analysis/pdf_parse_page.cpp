#include "analysis/pdf_parse_page.h"

void PDFParsePage::setTexts(std::vector<PDFTextRef> texts) {
    std::erase(texts, nullptr);
    std::vector<PDFTextBlockRef> lines;
    auto current = std::make_shared<PDFTextBlock>();
    for (const PDFTextRef& text : texts) {
        if (text->isAfterNewLine() && !current->textArray().empty()) {
            lines.push_back(std::move(current));
            current = std::make_shared<PDFTextBlock>();
        }
        current->addPDFText(text);
    }
    lines.push_back(std::move(current));
    textLines_ = std::move(lines);

    pageText_.clear();
    unitToText_.clear();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        pageText_ += texts[i]->string();
        unitToText_.resize(pageText_.size(), i);
    }
    search_ = std::make_unique<const PDFTextSearch>(pageText_);
    texts_ = std::move(texts);
}

std::vector<PDFTextBlockRef> PDFParsePage::searchWithText(std::u16string_view text) const {
    std::vector<PDFTextBlockRef> blocks;
    if (!search_ || !texts_) {
        return blocks;
    }
    for (const PDFTextSearch::Match& match : search_->find(text)) {
        if (match.length == 0 || match.location >= unitToText_.size()) {
            continue;
        }
        const std::size_t lastUnit =
            std::min(match.location + match.length, unitToText_.size()) - 1;
        auto block = std::make_shared<PDFTextBlock>();
        for (std::size_t i = unitToText_[match.location]; i <= unitToText_[lastUnit]; ++i) {
            block->addPDFText((*texts_)[i]);
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}
