#include "analysis/cmaps/pdf_cmap_parser.h"

#include "analysis/cmaps/pdf_cmap_cache.h"
#include "analysis/cmaps/pdf_cmap_tokenizer.h"
#include "analysis/objects/hex_digit.h"
#include "analysis/pipeline/pdf_stop_check.h"
#include "platform/utf8.h"

namespace qm {

namespace {

bool isWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of one decimal group: its leading digits, 0 when it starts with a letter.
char16_t decimalValue(std::string_view run) {
    std::uint32_t v = 0;
    for (const char c : run) {
        if (!isDecimalDigit(c)) {
            break;
        }
        v = (v * 10 + static_cast<std::uint32_t>(c - '0')) & 0xFFFF;
    }
    return static_cast<char16_t>(v);
}

// The hexadecimal digits of a "<...>" token's contents: white space between digits is passed
// over, and the digits end at any other character.
class HexDigits {
  public:
    explicit HexDigits(std::string_view text) : _text(text) {}

    // The next digit's value; -1 at the end.
    int next() {
        while (_pos < _text.size()) {
            const char c = _text[_pos++];
            const int d = hexDigitValue(static_cast<unsigned char>(c));
            if (d >= 0) {
                return d;
            }
            if (!isWhite(c)) {
                _pos = _text.size();
            }
        }
        return -1;
    }

  private:
    std::string_view _text;
    std::size_t _pos = 0;
};

// The 16-bit values of a hexadecimal token: groups of four digits, the last holding what
// remains.
void hexValues(std::string_view text, std::u16string& values) {
    HexDigits digits(text);
    std::uint32_t value = 0;
    int count = 0;
    for (int d = digits.next(); d >= 0; d = digits.next()) {
        value = value * 16 + static_cast<std::uint32_t>(d);
        if (++count == 4) {
            if (values.size() >= PDFCmapParser::kMaxDestinationUnits) {
                return;
            }
            values.push_back(static_cast<char16_t>(value));
            value = 0;
            count = 0;
        }
    }
    if (count > 0 && values.size() < PDFCmapParser::kMaxDestinationUnits) {
        values.push_back(static_cast<char16_t>(value));
    }
}

using TokenKind = PDFCMapTokenizer::Kind;
using Token = PDFCMapTokenizer::Token;

// The 16-bit values of a hexadecimal or decimal token, as readCMapData reads them.
void tokenValues(const Token& token, std::u16string& values) {
    values.clear();
    if (token.kind == TokenKind::Hex) {
        hexValues(token.text, values);
    } else if (token.kind == TokenKind::Number) {
        values.push_back(decimalValue(token.text));
    }
}

// The source code a token stands for: codes of three and four bytes (six or eight digits) by
// their whole value, others by their first four digits; a decimal token by its value.
std::optional<std::uint32_t> sourceCode(const Token& token) {
    if (token.kind == TokenKind::Number) {
        return decimalValue(token.text);
    }
    if (token.kind != TokenKind::Hex) {
        return std::nullopt;
    }
    HexDigits digits(token.text);
    std::uint32_t whole = 0;
    std::uint32_t firstFour = 0;
    int count = 0;
    for (int d = digits.next(); d >= 0 && count < 9; d = digits.next()) {
        whole = whole * 16 + static_cast<std::uint32_t>(d);
        if (count < 4) {
            firstFour = whole;
        }
        ++count;
    }
    if (count == 0) {
        return std::nullopt;
    }
    return count == 6 || count == 8 ? whole : firstFour;
}

struct Tags {
    std::string_view beginRange;
    std::string_view endRange;
    std::string_view beginChar;
    std::string_view endChar;
};

std::optional<Tags> tagsForKind(std::int32_t kind) {
    switch (kind) {
        case PDFCmapKindUnicode:
            return Tags{"beginbfrange", "endbfrange", "beginbfchar", "endbfchar"};
        case PDFCmapKindCID:
            return Tags{"begincidrange", "endcidrange", "begincidchar", "endcidchar"};
        default:
            return std::nullopt;
    }
}

// `dest` advanced by `offset` in its last character: a trailing surrogate pair advances as one
// code point; otherwise the last unit advances, wrapping at 16 bits.
std::optional<std::u16string> advanced(const std::u16string& dest, std::uint32_t offset) {
    std::u16string out = dest;
    const char32_t last = lastCodePoint(out);
    if (last > 0xFFFF) {
        const std::uint32_t cp = last + offset;
        if (cp > 0x10FFFF) {
            return std::nullopt;
        }
        out.resize(out.size() - 2);
        appendUtf16(out, cp);
        return out;
    }
    out.back() = static_cast<char16_t>((out.back() + offset) & 0xFFFF);
    return out;
}

// Reads the kind's sections from the tokens: a char entry is a source and a destination, a
// range entry a low and a high code and a destination or an array of them.
class Reader {
  public:
    Reader(std::string_view text, const Tags& tags, const std::atomic<bool>* stop)
        : _tokens(text), _tags(tags), _stop(stop) {}

    // The table read; none when a stop was asked for before the reading ended.
    std::optional<PDFCmapTable> run() {
        enum class Section { None, Char, Range };
        Section section = Section::None;
        std::size_t pending = 0;
        Token token;
        while (nextToken(token)) {
            if (!work(1)) {
                return std::nullopt;
            }
            if (token.kind == TokenKind::Word) {
                pending = 0;
                if (token.text == _tags.beginChar) {
                    section = Section::Char;
                } else if (token.text == _tags.beginRange) {
                    section = Section::Range;
                } else if (token.text == _tags.endChar || token.text == _tags.endRange) {
                    section = Section::None;
                }
                continue;
            }
            if (section == Section::None) {
                continue;
            }
            if (section == Section::Range && token.kind == TokenKind::ArrayOpen) {
                if (pending == 2 && !readArray()) {
                    return std::nullopt;
                }
                pending = 0;
                continue;
            }
            if (token.kind != TokenKind::Hex && token.kind != TokenKind::Number) {
                pending = 0;
                continue;
            }
            _operands[pending++] = token;
            if (section == Section::Char && pending == 2) {
                addChar();
                pending = 0;
            } else if (section == Section::Range && pending == 3) {
                if (!addRange()) {
                    return std::nullopt;
                }
                pending = 0;
            }
        }
        return std::move(_result);
    }

  private:
    bool nextToken(Token& token) {
        if (_held) {
            token = *_held;
            _held.reset();
            return true;
        }
        return _tokens.next(token);
    }

    // Counts `steps` of work; false once a stop is asked for.
    bool work(std::size_t steps) { return _stop.work(steps); }

    void addChar() {
        const auto source = sourceCode(_operands[0]);
        if (!source) {
            return;
        }
        tokenValues(_operands[1], _result[*source]);
    }

    // Takes `count` codes from the parse's range budget; false when it is spent.
    bool spend(std::uint64_t count) {
        if (count > PDFCmapParser::kMaxRangeCodes - _rangeCodes) {
            _rangeCodes = PDFCmapParser::kMaxRangeCodes;
            return false;
        }
        _rangeCodes += static_cast<std::size_t>(count);
        return true;
    }

    // The bounds of a range entry; none when either is not a code or high is below low.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> bounds() const {
        const auto low = sourceCode(_operands[0]);
        const auto high = sourceCode(_operands[1]);
        if (!low || !high || *high < *low) {
            return std::nullopt;
        }
        return std::pair(*low, *high);
    }

    // False when a stop was asked for.
    bool addRange() {
        const auto range = bounds();
        tokenValues(_operands[2], _values);
        if (!range || _values.empty() || !spend(std::uint64_t{range->second} - range->first + 1)) {
            return true;
        }
        for (std::uint64_t c = range->first; c <= range->second; ++c) {
            if (!work(1)) {
                return false;
            }
            auto value = advanced(_values, static_cast<std::uint32_t>(c - range->first));
            if (!value) {
                break;
            }
            _result[static_cast<std::uint32_t>(c)] = std::move(*value);
        }
        return true;
    }

    // The destinations of a range's array, one per code from low on, up to the closing
    // bracket. False when a stop was asked for.
    bool readArray() {
        const auto range = bounds();
        const bool takes =
            range.has_value() && spend(std::uint64_t{range->second} - range->first + 1);
        std::uint64_t c = takes ? range->first : 0;
        Token token;
        while (_tokens.next(token) && token.kind != TokenKind::ArrayClose) {
            if (!work(1)) {
                return false;
            }
            if (token.kind == TokenKind::Word) {
                // An array left open: the word is read as what follows it.
                _held = token;
                return true;
            }
            if (takes && c <= range->second &&
                (token.kind == TokenKind::Hex || token.kind == TokenKind::Number)) {
                tokenValues(token, _result[static_cast<std::uint32_t>(c)]);
                ++c;
            }
        }
        return true;
    }

    PDFCMapTokenizer _tokens;
    // A token read ahead, to be read next.
    std::optional<Token> _held;
    Tags _tags;
    PDFStopCheck _stop;
    std::size_t _rangeCodes = 0;
    Token _operands[3];
    std::u16string _values;
    PDFCmapTable _result;
};

}  // namespace

PDFCmapParser::PDFCmapParser(std::string_view cmapData, std::int32_t kind,
                             const std::atomic<bool>* stop)
    : _parseData(cmapData.size() <= kMaxInputBytes ? cmapData : std::string_view{}),
      _kind(kind),
      _oversized(cmapData.size() > kMaxInputBytes),
      _stop(stop) {}

std::u16string PDFCmapParser::readCMapData(std::string_view token) {
    std::u16string values;
    PDFCMapTokenizer tokens(token);
    Token first;
    if (tokens.next(first)) {
        tokenValues(first, values);
    }
    return values;
}

PDFCmapTable PDFCmapParser::parseText(std::string_view text, std::int32_t kind) {
    return parseText(text, kind, nullptr).value_or(PDFCmapTable{});
}

std::optional<PDFCmapTable> PDFCmapParser::parseText(std::string_view text, std::int32_t kind,
                                                     const std::atomic<bool>* stop) {
    const auto tags = tagsForKind(kind);
    if (!tags || text.size() > kMaxInputBytes) {
        return PDFCmapTable{};
    }
    return Reader(text, *tags, stop).run();
}

bool PDFCmapParser::parse() {
    if (_oversized) {
        _parseResult = std::make_shared<const PDFCmapTable>();
        return true;
    }
    if (auto cached = PDFCmapCache::find(_kind, _parseData)) {
        _parseResult = std::move(cached);
        return true;
    }
    auto parsed = parseText(_parseData, _kind, _stop);
    if (!parsed) {
        // Given up half way: nothing is kept, so a later parse reads the bytes again.
        _parseResult = nullptr;
        return false;
    }
    auto table = std::make_shared<const PDFCmapTable>(std::move(*parsed));
    _parseResult = PDFCmapCache::insert(_kind, _parseData, std::move(table));
    return true;
}

}  // namespace qm
