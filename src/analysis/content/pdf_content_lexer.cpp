/*
 * Reads content bytes in one forward pass. `next` skips white space and comments, then picks the
 * kind of token by its first byte: strings and names go to helpers that start behind the opening
 * byte and append to the token's text, while a run of regular bytes is tried as a number, then as
 * a keyword, and is else an operator. All share `pos_`, which only moves forward.
 * `skipInlineImage` belongs right after the ID operator, since the bytes there are raw data and
 * not tokens.
 */
#include "analysis/content/pdf_content_lexer.h"

#include "analysis/objects/hex_digit.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

enum CharClass : unsigned char { kRegular = 0, kWhite = 1, kDelimiter = 2 };

// Built at compile time, one class per byte value. Bytes not listed stay zero, which is kRegular,
// so bytes from 0x80 up can be part of names and operators.
constexpr std::array<unsigned char, 256> kCharClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (const unsigned char c : {' ', '\n', '\r', '\t', '\f', '\0'}) {
        classes[c] = kWhite;
    }
    for (const unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) {
        classes[c] = kDelimiter;
    }
    return classes;
}();

bool isWhite(unsigned char c) {
    return kCharClasses[c] == kWhite;
}

bool isDelimiter(unsigned char c) {
    return kCharClasses[c] == kDelimiter;
}

bool isRegular(unsigned char c) {
    return kCharClasses[c] == kRegular;
}

// A run of regular characters as a number: optional sign, digits with at most one point.
// A sign or a point alone reads as 0.
bool parseNumber(std::string_view text, double& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The whole run is checked before anything is converted: "1-2", "1.2.3" or "1e5" return false
    // here with `value` untouched, and `next` makes operators of them.
    bool digits = false;
    bool point = false;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (text[j] >= '0' && text[j] <= '9') {
            digits = true;
        } else if (text[j] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) {
        // A sign or point without digits ("-", "+.") is the number 0, as other readers take it.
        if (text.empty()) {
            return false;
        }
        value = 0;
        return true;
    }
    // The sign is cut off because std::from_chars takes no plus; it is applied at the end.
    std::string_view body = text.substr(i);
    double result = 0;
    if (!point) {
        // Integers: exact and fast.
        for (const char c : body) {
            // "-12" runs 1, then 1 * 10 + 2 = 12, and the sign makes it -12.
            result = result * 10 + (c - '0');
        }
    } else {
        const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), result);
        if (error != std::errc() || end != body.data() + body.size()) {
            // A lone trailing or leading point ("5.", ".5") is still a number.
            std::string padded;
            padded.reserve(body.size() + 2);
            padded.push_back('0');
            padded.append(body);
            padded.push_back('0');
            std::from_chars(padded.data(), padded.data() + padded.size(), result);
        }
    }
    // Too many digits saturate.
    if (!std::isfinite(result)) {
        result = std::numeric_limits<double>::max();
    }
    value = negative ? -result : result;
    return true;
}

}  // namespace

// Each call that does not answer End uses up at least one byte, so a loop over tokens ends.
// `token.number` is written for numbers only and otherwise keeps its earlier value.
void PDFContentLexer::next(Token& token) {
    const std::size_t size = content_.size();
    for (;;) {
        while (pos_ < size && isWhite(static_cast<unsigned char>(content_[pos_]))) {
            ++pos_;
        }
        if (pos_ < size && content_[pos_] == '%') {
            while (pos_ < size && content_[pos_] != '\n' && content_[pos_] != '\r') {
                ++pos_;
            }
            continue;
        }
        break;
    }
    // The read helpers append, so text left from the token before must go first.
    token.text.clear();
    if (pos_ >= size) {
        token.kind = Kind::End;
        return;
    }
    const char c = content_[pos_];
    switch (c) {
        case '(':
            ++pos_;
            token.kind = readLiteralString(token.text) ? Kind::String : Kind::Bad;
            return;
        case '<':
            if (pos_ + 1 < size && content_[pos_ + 1] == '<') {
                pos_ += 2;
                token.kind = Kind::DictOpen;
                return;
            }
            ++pos_;
            token.kind = readHexString(token.text) ? Kind::String : Kind::Bad;
            return;
        case '>':
            if (pos_ + 1 < size && content_[pos_ + 1] == '>') {
                pos_ += 2;
                token.kind = Kind::DictClose;
                return;
            }
            ++pos_;
            token.kind = Kind::Bad;
            return;
        case '[':
            ++pos_;
            token.kind = Kind::ArrayOpen;
            return;
        case ']':
            ++pos_;
            token.kind = Kind::ArrayClose;
            return;
        case ')':
            ++pos_;
            token.kind = Kind::Bad;
            return;
        case '{':
        case '}':
            // Procedure braces have no meaning in page content; they are passed over.
            ++pos_;
            next(token);
            return;
        case '/':
            ++pos_;
            // A slash with no regular byte behind it gives an empty name.
            readName(token.text);
            token.kind = Kind::Name;
            return;
        default:
            break;
    }
    const std::size_t start = pos_;
    // White space and delimiters are dealt with above, so the word has at least one byte. It ends
    // at a delimiter too: "12/F1" gives the number 12, then the name F1.
    while (pos_ < size && isRegular(static_cast<unsigned char>(content_[pos_]))) {
        ++pos_;
    }
    const std::string_view word = content_.substr(start, pos_ - start);
    if (parseNumber(word, token.number)) {
        token.kind = Kind::Number;
    } else if (word == "true") {
        token.kind = Kind::True;
    } else if (word == "false") {
        token.kind = Kind::False;
    } else if (word == "null") {
        token.kind = Kind::Null;
    } else {
        token.kind = Kind::Operator;
        token.text.assign(word);
    }
}

// Starts behind the opening parenthesis, at depth 1. Inner pairs are counted and kept: in
// "(a(b)c)" the depth goes 1, 2, 1, 0 and the bytes are "a(b)c". False when the content ends
// first, by then all used up.
bool PDFContentLexer::readLiteralString(std::string& out) {
    const std::size_t size = content_.size();
    int depth = 1;
    while (pos_ < size) {
        const char c = content_[pos_++];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                return true;
            }
        } else if (c == '\\') {
            if (pos_ >= size) {
                return false;
            }
            const char e = content_[pos_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    continue;
                case 'r':
                    out += '\r';
                    continue;
                case 't':
                    out += '\t';
                    continue;
                case 'b':
                    out += '\b';
                    continue;
                case 'f':
                    out += '\f';
                    continue;
                // A backslash before a line end joins the lines: neither goes into the string, and
                // CR LF counts as one line end.
                case '\r':
                    if (pos_ < size && content_[pos_] == '\n') {
                        ++pos_;
                    }
                    continue;
                case '\n':
                    continue;
                default:
                    break;
            }
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                // Up to two more octal digits: "\101" gives 1, 8, then 8 * 8 + 1 = 65. Three
                // digits can exceed a byte; the mask below keeps the low eight bits, so "\400"
                // gives 0.
                for (int k = 0;
                     k < 2 && pos_ < size && content_[pos_] >= '0' && content_[pos_] <= '7'; ++k) {
                    value = value * 8 + (content_[pos_++] - '0');
                }
                out += static_cast<char>(value & 0xFF);
                continue;
            }
            // Otherwise the backslash drops out and the byte stays, so an escaped parenthesis is
            // text and leaves the depth alone.
            out += e;
            continue;
        } else if (c == '\r') {
            // An end of line in a string reads as one line feed.
            if (pos_ < size && content_[pos_] == '\n') {
                ++pos_;
            }
            out += '\n';
            continue;
        }
        out += c;
    }
    return false;
}

bool PDFContentLexer::readHexString(std::string& out) {
    const std::size_t size = content_.size();
    // The first digit of a pair while its second is awaited, -1 between pairs.
    int high = -1;
    while (pos_ < size) {
        const auto c = static_cast<unsigned char>(content_[pos_++]);
        if (c == '>') {
            // An odd last digit counts as if 0 followed: "<486>" gives the bytes 0x48 and 0x60.
            if (high >= 0) {
                out += static_cast<char>(high << 4);
            }
            return true;
        }
        if (isWhite(c)) {
            continue;
        }
        const int value = qm::hexDigitValue(static_cast<unsigned char>(c));
        if (value < 0) {
            // A byte that is no hexadecimal digit is passed over.
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            out += static_cast<char>((high << 4) | value);
            high = -1;
        }
    }
    return false;
}

void PDFContentLexer::readName(std::string& out) {
    const std::size_t size = content_.size();
    while (pos_ < size && isRegular(static_cast<unsigned char>(content_[pos_]))) {
        const char c = content_[pos_];
        // Both digits must be there, else the # stays as it is. "A#20B" gives "A B": the decoded
        // byte is not tested, so a name can hold white space or delimiters.
        if (c == '#' && pos_ + 2 < size) {
            const int h = qm::hexDigitValue(static_cast<unsigned char>(content_[pos_ + 1]));
            const int l = qm::hexDigitValue(static_cast<unsigned char>(content_[pos_ + 2]));
            if (h >= 0 && l >= 0) {
                out += static_cast<char>((h << 4) | l);
                pos_ += 3;
                continue;
            }
        }
        out += c;
        ++pos_;
    }
}

bool PDFContentLexer::skipInlineImage() {
    const std::size_t size = content_.size();
    // One white-space byte ends the ID operator.
    if (pos_ < size && isWhite(static_cast<unsigned char>(content_[pos_]))) {
        ++pos_;
    }
    // Looks for EI standing by itself, since the two letters can also turn up within the image
    // bytes. White space or the start of the data must come before it, and white space, a
    // delimiter or the end of the content after it.
    for (std::size_t i = pos_; i + 1 < size; ++i) {
        if (content_[i] != 'E' || content_[i + 1] != 'I') {
            continue;
        }
        const bool before = i == pos_ || isWhite(static_cast<unsigned char>(content_[i - 1]));
        const bool after = i + 2 >= size || isWhite(static_cast<unsigned char>(content_[i + 2])) ||
                           isDelimiter(static_cast<unsigned char>(content_[i + 2]));
        if (before && after) {
            pos_ = i + 2;
            return true;
        }
    }
    // With no EI the rest counts as image data, and `next` then answers End.
    pos_ = size;
    return false;
}
