/*
 * A single forward scan cuts CMap text into tokens, and the position is the only state kept
 * between calls. Each call drops what carries no mapping, then returns at the first token it
 * completes. Token texts are views into the scanned text, so that text must outlive them.
 */
#include "analysis/cmaps/pdf_cmap_tokenizer.h"

namespace qm {

namespace {

bool isWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c) {
    return c == '<' || c == '>' || c == '[' || c == ']' || c == '/' || c == '(' || c == ')' ||
           c == '%' || c == '{' || c == '}';
}

}  // namespace

bool PDFCMapTokenizer::next(Token& token) {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (isWhite(c)) {
            ++pos_;
        } else if (c == '%') {
            while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') {
                ++pos_;
            }
        } else if (c == '(') {
            skipString();
        } else if ((c == '<' || c == '>') && pos_ + 1 < text_.size() && text_[pos_ + 1] == c) {
            // A dictionary's brackets.
            pos_ += 2;
        } else if (c == '<') {
            // A string left open runs to the end of the text and is still returned, and the next
            // call then reports the end.
            const std::size_t close = text_.find('>', pos_ + 1);
            const std::size_t end = close == std::string_view::npos ? text_.size() : close;
            token = {Kind::Hex, text_.substr(pos_ + 1, end - pos_ - 1)};
            pos_ = end == text_.size() ? end : end + 1;
            return true;
        } else if (c == '[' || c == ']') {
            token = {c == '[' ? Kind::ArrayOpen : Kind::ArrayClose, {}};
            ++pos_;
            return true;
        } else if (c == '/' || !isDelimiter(c)) {
            const std::size_t start = c == '/' ? pos_ + 1 : pos_;
            ++pos_;
            while (pos_ < text_.size() && !isWhite(text_[pos_]) && !isDelimiter(text_[pos_])) {
                ++pos_;
            }
            const std::string_view word = text_.substr(start, pos_ - start);
            // Only a run made wholly of digits is a number: "12" is one, while "-5" and "1.5" are
            // words.
            Kind kind = Kind::Word;
            if (c == '/') {
                kind = Kind::Name;
            } else if (word.find_first_not_of("0123456789") == std::string_view::npos) {
                kind = Kind::Number;
            }
            token = {kind, word};
            return true;
        } else {
            ++pos_;
            token = {Kind::Other, {}};
            return true;
        }
    }
    return false;
}

// Nested parentheses are counted, so "(a(b)c)" is passed over whole. An unbalanced string swallows
// the rest of the text.
void PDFCMapTokenizer::skipString() {
    int depth = 0;
    for (; pos_ < text_.size(); ++pos_) {
        const char c = text_[pos_];
        // The escaped character is stepped over, so "\)" does not close the string.
        if (c == '\\') {
            ++pos_;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            ++pos_;
            return;
        }
    }
}

}  // namespace qm
