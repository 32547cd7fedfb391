/*
 * Scans CMap text for the begin and end tags of its mapping sections and builds a table from
 * 16-bit codes to 16-bit sequences. It is a plain text scan, not a PostScript interpreter, and
 * passes over what lies outside the sections. One reader object holds the cursor, the range budget
 * and the table of a parse; it hands the lines of a section to the character or range handler,
 * which cuts them into tokens and reads their numbers. The public class puts a size limit and a
 * shared cache in front of that scan.
 */
#include "analysis/pdf_cmap_parser.h"

#include "analysis/hex_digit.h"

#include <vector>

#include "analysis/pdf_cmap_cache.h"

namespace qm {

namespace {

// The run of number characters in a token and whether the token is hexadecimal; an empty run
// when it has none.
struct NumberRun {
    std::string_view run;
    bool isHex = false;
};

bool isNumberChar(char c);

// The run ends at the first other character, so "<0041>" gives 0041 and "<00 41>" only 00. A "<"
// anywhere in the token makes it hexadecimal, even when the closing ">" has been cut off.
NumberRun numberRun(std::string_view token) {
    std::size_t first = 0;
    while (first < token.size() && !isNumberChar(token[first])) {
        ++first;
    }
    std::size_t last = first;
    while (last < token.size() && isNumberChar(token[last])) {
        ++last;
    }
    return {token.substr(first, last - first), token.find('<') != std::string_view::npos};
}

// The value of one decimal group: its leading digits, 0 when it starts with a letter.
char16_t decimalValue(std::string_view run) {
    std::uint32_t v = 0;
    for (const char c : run) {
        if (c < '0' || c > '9') {
            break;
        }
        // Masked at each step so that a long group cannot overflow; the result is the value modulo
        // 65536, and 65537 gives 1.
        v = (v * 10 + static_cast<std::uint32_t>(c - '0')) & 0xFFFF;
    }
    return static_cast<char16_t>(v);
}

// The value of up to four hexadecimal digits.
char16_t hexValue(std::string_view digits) {
    // Callers cut the digits to four, which just fill 16 bits. Shorter groups read as small
    // numbers: "41" is 0x0041.
    std::uint32_t v = 0;
    for (const char c : digits) {
        v = v * 16 + static_cast<std::uint32_t>(qm::hexDigitValue(static_cast<unsigned char>(c)));
    }
    return static_cast<char16_t>(v);
}

// The 16-bit values of one token, as PDFCmapParser::readCMapData reads them, into `values`.
void readValues(std::string_view token, std::u16string& values) {
    // The string may be a table entry that is being replaced, so the earlier destination has to go
    // first. A token without a number leaves it empty.
    values.clear();
    const NumberRun number = numberRun(token);
    if (number.run.empty()) {
        return;
    }
    if (!number.isHex) {
        values.push_back(decimalValue(number.run));
        return;
    }
    // Each four digits make one unit, and a shorter last group is read on its own: "<D83DDE00>"
    // gives D83D and DE00, "<004142>" gives 0041 and 0042.
    for (std::size_t i = 0;
         i < number.run.size() && values.size() < PDFCmapParser::kMaxDestinationUnits; i += 4) {
        values.push_back(hexValue(number.run.substr(i, 4)));
    }
}

// The first of those values; none when the token has no number.
std::optional<char16_t> firstValue(std::string_view token) {
    const NumberRun number = numberRun(token);
    if (number.run.empty()) {
        return std::nullopt;
    }
    // Only the first unit of a longer token counts: "<00410042>" reads as 0041.
    return number.isHex ? hexValue(number.run.substr(0, 4)) : decimalValue(number.run);
}

// The characters of a number token: decimal and hexadecimal digits.
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The section keywords of one mapping kind. The views point at string literals, so copies stay
// valid.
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

bool contains(std::string_view line, std::string_view tag) {
    return line.find(tag) != std::string_view::npos;
}

// The first `maxParts` parts of `s` cut at `sep` (fewer when `s` has fewer).
std::vector<std::string_view> split(std::string_view s, char sep, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Neighbouring separators give empty parts, and text after the last wanted part is dropped: "a
    // b c" cut at spaces into two parts gives "a" and "b".
    while (parts.size() < maxParts) {
        const std::size_t pos = s.find(sep, start);
        if (pos == std::string_view::npos) {
            parts.push_back(s.substr(start));
            break;
        }
        parts.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
    return parts;
}

// Cut at spaces; when that gives fewer than `needed` parts, at ">".
std::vector<std::string_view> lineParts(std::string_view line, std::size_t needed) {
    auto parts = split(line, ' ', needed);
    if (parts.size() < needed) {
        // Cutting at ">" removes the closing bracket but leaves the "<", by which the parts are
        // still read as hexadecimal.
        parts = split(line, '>', needed);
    }
    return parts;
}

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// `dest` advanced by `offset` in its last character: a trailing surrogate pair advances as one
// code point; otherwise the last unit advances, wrapping at 16 bits.
std::optional<std::u16string> advanced(const std::u16string& dest, std::uint32_t offset) {
    std::u16string out = dest;
    const std::size_t n = out.size();
    if (n >= 2 && isHighSurrogate(out[n - 2]) && isLowSurrogate(out[n - 1])) {
        // Adding to the combined code point lets the low surrogate carry into the high one: D83D
        // DFFF is U+1F7FF, and an offset of 1 gives U+1F800, written D83E DC00.
        const std::uint32_t cp = 0x10000 + ((std::uint32_t(out[n - 2]) - 0xD800) << 10) +
                                 (out[n - 1] - 0xDC00u) + offset;
        // No pair can express a value past the last code point, so the caller ends its range here.
        if (cp > 0x10FFFF) {
            return std::nullopt;
        }
        out[n - 2] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out[n - 1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        return out;
    }
    // Needs a destination of at least one unit, which `addRange` checks. Earlier units stay as
    // they are: 0041 00FF advanced by 1 gives 0041 0100.
    out[n - 1] = static_cast<char16_t>((out[n - 1] + offset) & 0xFFFF);
    return out;
}

// The state of a single parse. It views the text without owning it, and running it moves the table
// out, so each parse takes a new object.
class Reader {
  public:
    Reader(std::string_view text, const Tags& tags) : _text(text), _tags(tags) {}

    PDFCmapTable run() {
        while (!isEOF()) {
            const std::string_view line = readLineOfString();
            if (line.empty()) {
                continue;
            }
            // Both kinds are looked for in the same line, so it may open one of each. Reading a
            // section can move the cursor several lines on, but `line` still views the opening
            // one.
            readSection(line, _tags.beginRange, _tags.endRange, &Reader::parseRange);
            readSection(line, _tags.beginChar, _tags.endChar, &Reader::parseChar);
        }
        // A member is not moved on return by itself; without the explicit move the whole table
        // would be copied.
        return std::move(_result);
    }

  private:
    bool isEOF() const { return _curIdx >= _text.size(); }

    // The next line with its terminator (LF, CR or CR LF).
    std::string_view readLineOfString() {
        const std::size_t start = _curIdx;
        while (_curIdx < _text.size()) {
            const char c = _text[_curIdx++];
            if (c == '\n') {
                break;
            }
            if (c == '\r') {
                if (_curIdx < _text.size() && _text[_curIdx] == '\n') {
                    ++_curIdx;
                }
                break;
            }
        }
        return _text.substr(start, _curIdx - start);
    }

    // When `line` opens a section: its entries, from after the opening tag up to the closing
    // tag, on this line and the lines after it.
    void readSection(std::string_view line, std::string_view begin, std::string_view end,
                     void (Reader::*parse)(std::string_view)) {
        const std::size_t open = line.find(begin);
        if (open == std::string_view::npos) {
            return;
        }
        std::string_view rest = line.substr(open + begin.size());
        for (;;) {
            const std::size_t close = rest.find(end);
            if (close != std::string_view::npos) {
                (this->*parse)(rest.substr(0, close));
                return;
            }
            (this->*parse)(rest);
            // A section that is never closed ends with the text and keeps the entries read so far.
            if (isEOF()) {
                return;
            }
            rest = readLineOfString();
        }
    }

    void parseChar(std::string_view line) {
        // A line may hold several entries.
        const auto& tokens = entryTokens(line);
        if (tokens.size() < 2) {
            // Reached when fewer than two tokens are recognised. The line break left after an
            // opening tag also comes here and gives too few parts to add anything.
            const auto parts = lineParts(line, 2);
            if (parts.size() >= 2) {
                addChar(parts[0], parts[1]);
            }
            return;
        }
        // Tokens pair up as code and destination, and an odd one at the end is dropped. Adding an
        // entry does not cut another line, so the shared token list stays intact during the loop.
        for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
            addChar(tokens[i], tokens[i + 1]);
        }
    }

    void addChar(std::string_view sourceToken, std::string_view destination) {
        const auto source = firstValue(sourceToken);
        if (!source) {
            return;
        }
        // The destination is read straight into the table, so the last entry for a code wins. One
        // without a number leaves the code mapped to an empty string.
        readValues(destination, _result[*source]);
    }

    // The "<hex>" and decimal tokens of a line, in order; valid until the next call.
    const std::vector<std::string_view>& entryTokens(std::string_view line) {
        // One vector serves all lines, which saves an allocation for each of them.
        std::vector<std::string_view>& tokens = _tokens;
        tokens.clear();
        std::size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '<') {
                const std::size_t close = line.find('>', i);
                // An unclosed "<" takes the rest of the line as its token.
                const std::size_t end = close == std::string_view::npos ? line.size() : close + 1;
                tokens.push_back(line.substr(i, end - i));
                i = end;
            } else if (c >= '0' && c <= '9') {
                std::size_t j = i;
                while (j < line.size() && line[j] >= '0' && line[j] <= '9') {
                    ++j;
                }
                tokens.push_back(line.substr(i, j - i));
                i = j;
            } else {
                ++i;
            }
        }
        return tokens;
    }

    void parseRange(std::string_view line) {
        // A plain range counts up from its start, while an array lists a value for each code.
        // "<01> <03> <0041>" gives 0041, 0042 and 0043; "<01> <02> [<0041> <0061>]" gives 0041 and
        // 0061.
        if (contains(line, "[")) {
            parseRangeWithSquareBracket(line);
        } else {
            parseRangeNormal(line);
        }
    }

    // Takes `count` codes from the parse's range budget; false when it is spent.
    bool spend(std::size_t count) {
        // The codes spent never exceed the maximum, so the subtraction cannot wrap. Sixteen ranges
        // of all 65536 codes use up the budget exactly.
        if (count > PDFCmapParser::kMaxRangeCodes - _rangeCodes) {
            // One refusal spends what is left, so every later range is refused as well, however
            // small.
            _rangeCodes = PDFCmapParser::kMaxRangeCodes;
            return false;
        }
        _rangeCodes += count;
        return true;
    }

    void parseRangeNormal(std::string_view line) {
        // A line may hold several entries.
        const auto& tokens = entryTokens(line);
        if (tokens.size() >= 3) {
            // Tokens go in threes as low code, high code and first destination; one or two left
            // over are dropped.
            for (std::size_t i = 0; i + 2 < tokens.size(); i += 3) {
                addRange(tokens[i], tokens[i + 1], tokens[i + 2]);
            }
            return;
        }
        const auto parts = lineParts(line, 3);
        if (parts.size() < 3) {
            return;
        }
        addRange(parts[0], parts[1], parts[2]);
    }

    void addRange(std::string_view lowToken, std::string_view highToken,
                  std::string_view startToken) {
        const auto low = firstValue(lowToken);
        const auto high = firstValue(highToken);
        const std::u16string start = PDFCmapParser::readCMapData(startToken);
        if (!low || !high || start.empty() || *high < *low) {
            return;
        }
        const std::uint32_t lo = *low;
        const std::uint32_t hi = *high;
        // The full width is charged before any entry is made, even if the loop then stops early.
        if (!spend(hi - lo + 1)) {
            return;
        }
        // The counter is wider than a code on purpose: at 16 bits it would wrap after FFFF and the
        // loop would never end.
        for (std::uint32_t c = lo; c <= hi; ++c) {
            auto value = advanced(start, c - lo);
            if (!value) {
                break;
            }
            _result[static_cast<std::uint16_t>(c)] = std::move(*value);
        }
    }

    void parseRangeWithSquareBracket(std::string_view line) {
        const std::size_t bracket = line.find('[');
        const auto bounds = split(line.substr(0, bracket), ' ', 2);
        if (bounds.size() < 2) {
            return;
        }
        const auto low = firstValue(bounds[0]);
        const auto high = firstValue(bounds[1]);
        if (!low || !high || *high < *low) {
            return;
        }
        const std::uint32_t lo = *low;
        const std::uint32_t hi = *high;
        if (!spend(hi - lo + 1)) {
            return;
        }
        std::string_view rest = line.substr(bracket + 1);
        for (std::uint32_t c = lo; c <= hi; ++c) {
            // An array shorter than its range leaves the remaining codes as they were, and
            // elements beyond the range are not read.
            const auto token = nextArrayToken(rest);
            if (!token) {
                break;
            }
            readValues(*token, _result[static_cast<std::uint16_t>(c)]);
        }
    }

    // The next token of a destination array, white space of any kind between tokens; none at
    // the closing bracket or the end of the line.
    static std::optional<std::string_view> nextArrayToken(std::string_view& rest) {
        std::size_t i = 0;
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r' ||
                                   rest[i] == '\n' || rest[i] == '\f' || rest[i] == '\0')) {
            ++i;
        }
        if (i >= rest.size() || rest[i] == ']') {
            rest = {};
            return std::nullopt;
        }
        const std::size_t start = i;
        if (rest[i] == '<') {
            const std::size_t close = rest.find('>', i);
            i = close == std::string_view::npos ? rest.size() : close + 1;
        } else {
            // The first character is none of those that stop this loop, so a token has at least
            // one character and repeated calls always move on.
            while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t' && rest[i] != '\r' &&
                   rest[i] != '\n' && rest[i] != '<' && rest[i] != ']') {
                ++i;
            }
        }
        const std::string_view token = rest.substr(start, i - start);
        // Moves the caller's view past the token, which is how successive calls walk through the
        // array.
        rest = rest.substr(i);
        return token;
    }

    std::string_view _text;
    Tags _tags;
    std::size_t _curIdx = 0;
    // Codes charged so far by both range forms, never above `kMaxRangeCodes`.
    std::size_t _rangeCodes = 0;
    PDFCmapTable _result;
    std::vector<std::string_view> _tokens;
};

}  // namespace

// Oversized input is swapped for an empty view so that it is not copied, and the flag keeps it
// apart from input that really was empty.
PDFCmapParser::PDFCmapParser(std::string_view cmapData, std::int32_t kind)
    : _parseData(cmapData.size() <= kMaxInputBytes ? cmapData : std::string_view{}),
      _kind(kind),
      _oversized(cmapData.size() > kMaxInputBytes) {}

std::u16string PDFCmapParser::readCMapData(std::string_view token) {
    std::u16string values;
    readValues(token, values);
    return values;
}

PDFCmapTable PDFCmapParser::parseText(std::string_view text, std::int32_t kind) {
    const auto tags = tagsForKind(kind);
    if (!tags || text.size() > kMaxInputBytes) {
        return {};
    }
    return Reader(text, *tags).run();
}

bool PDFCmapParser::parse() {
    if (_oversized) {
        // Callers get an empty table here, not a null pointer, and the cache is left alone.
        _parseResult = std::make_shared<const PDFCmapTable>();
        return true;
    }
    // The kind is part of the lookup because the same bytes give a different table when other
    // section tags are searched for.
    if (auto cached = PDFCmapCache::find(_kind, _parseData)) {
        _parseResult = std::move(cached);
        return true;
    }
    auto table = std::make_shared<const PDFCmapTable>(parseText(_parseData, _kind));
    _parseResult = PDFCmapCache::insert(_kind, _parseData, std::move(table));
    return true;
}

}  // namespace qm
