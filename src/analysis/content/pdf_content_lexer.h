// Splits content-stream bytes into tokens: numbers, names, strings, delimiters and operators.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class PDFContentLexer {
  public:
    enum class Kind {
        End,
        Bad,
        Number,
        Name,
        String,
        ArrayOpen,
        ArrayClose,
        DictOpen,
        DictClose,
        Operator,
        True,
        False,
        Null,
    };

    struct Token {
        Kind kind = Kind::End;
        double number = 0;
        // Name (without its slash, # escapes decoded), string bytes or operator.
        std::string text;
    };

    explicit PDFContentLexer(std::string_view content) : content_(content) {}

    // The next token; End at the end of the content, Bad for a malformed one.
    void next(Token& token);
    // Reads inline image data after an ID operator, up to its EI operator (which is consumed);
    // false when there is no EI.
    bool skipInlineImage();

  private:
    bool readLiteralString(std::string& out);
    bool readHexString(std::string& out);
    void readName(std::string& out);

    std::string_view content_;
    std::size_t pos_ = 0;
};
