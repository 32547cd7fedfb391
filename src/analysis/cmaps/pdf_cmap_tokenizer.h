// The tokens of CMap text, one at a time: hexadecimal strings, decimal numbers, names and words,
// array brackets. Comments, strings in parentheses and dictionaries' brackets are passed over, so
// entries may share lines or run over several.
#pragma once

#include <cstddef>
#include <string_view>

namespace qm {

class PDFCMapTokenizer {
  public:
    enum class Kind {
        // Hex: what lies between "<" and ">"; Number: decimal digits only; Name: what follows
        // "/"; Word: any other run of regular characters.
        Hex,
        Number,
        Name,
        Word,
        ArrayOpen,
        ArrayClose,
        // A stray ")", ">", "{" or "}".
        Other,
    };
    struct Token {
        Kind kind = Kind::Other;
        std::string_view text;
    };

    explicit PDFCMapTokenizer(std::string_view text) : text_(text) {}

    // The next token; false at the end of the text.
    bool next(Token& token);

  private:
    void skipString();

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace qm
