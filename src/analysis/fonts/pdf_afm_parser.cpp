/*
 * Turns the text of an AFM file into a PDFAFMFontMetric. parse() looks in the cache first, and on
 * a miss runs parseFontMetric, builds the character map and shares the finished metric. Header
 * keys, kerning data and section ends are read as whitespace-separated tokens, while character
 * metrics and composites are read as whole lines that a WordReader then walks. The readers share
 * one position, and readString also notes whether its token ended the line, which the readers of
 * header values depend on. Malformed input throws PDFAFMParseException from any depth, and parse()
 * turns that into the error reason.
 */
#include "analysis/fonts/pdf_afm_parser.h"

#include "analysis/objects/hex_digit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace qm {

namespace {

// The mutex guards the map, not the metrics. Those are shared as const, so a caller may go on
// using one after the lock is released.
struct MetricCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const PDFAFMFontMetric>, std::less<>> metrics;
};

// The static is built by the first call, and the language makes that safe when several threads
// arrive together.
MetricCache& metricCache() {
    static MetricCache cache;
    return cache;
}

// CR and LF each count as a line end, so CRLF is two of them. The readers consume the CR, and the
// LF falls to the whitespace skip at the start of the next read.
bool isEOL(std::uint8_t b) {
    return b == 10 || b == 13;
}

// Tab, LF, CR and space separate tokens. Other control bytes, NUL included, become part of a
// token.
bool isWhitespace(std::uint8_t b) {
    return b == 9 || b == 10 || b == 13 || b == 32;
}

bool isAscii(std::string_view s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) > 127) {
            return false;
        }
    }
    return true;
}

std::string bracketed(std::string_view s) {
    std::string out = "[";
    out.append(s).append("]");
    return out;
}

[[noreturn]] void fail(const std::string& reason) {
    throw PDFAFMParseException(reason);
}

// For example, a missing section end reads "Error: Expected [EndCharMetrics] actual [C]".
[[noreturn]] void expected(std::string_view prefix, std::string_view want, std::string_view got) {
    fail(std::string(prefix) + bracketed(want) + " actual " + bracketed(got));
}

// Reads an optional sign and the digits after it and stops at the first other character, so "12.7"
// gives 12, and "abc" or an empty text gives 0. It does not fail.
std::int32_t toInt(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // The cap at 2^32 in each step keeps a long run of digits from overflowing 64 bits, yet
        // lies outside the 32-bit range, so the clamp below still saturates: "99999999999" becomes
        // 2147483647, and with a minus sign -2147483648.
        v = std::min<std::int64_t>(v * 10 + (s[i] - '0'), std::int64_t{1} << 32);
    }
    v = negative ? -v : v;
    v = std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(v);
}

// Gives 0 for text that holds no usable number. The plus sign is removed first because
// std::from_chars does not accept one.
float toFloat(std::string_view s) {
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
    }
    // Requires a digit or a point after the optional minus. Without this test std::from_chars
    // would also accept words such as "inf" and "nan".
    const std::size_t digit = s.empty() ? 0 : (s[0] == '-' ? 1 : 0);
    if (digit >= s.size() || !((s[digit] >= '0' && s[digit] <= '9') || s[digit] == '.')) {
        return 0;
    }
    double v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    (void)ptr;
    if (ec != std::errc() || !std::isfinite(v)) {
        return 0;
    }
    // Converting a double beyond the float range is undefined, so the value is clamped first:
    // "1e39" becomes the largest float. "1e400" does not fit a double either and has already
    // returned 0 above.
    const double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -limit, limit));
}

// The first character decides: "true", "Yes" and "1" are true, while "false", "0" and an empty
// text are false.
bool toBool(std::string_view s) {
    if (s.empty()) {
        return false;
    }
    const char c = s[0];
    return c == 't' || c == 'T' || c == 'y' || c == 'Y' || (c >= '1' && c <= '9');
}

// The leading hexadecimal number of `s`, saturated to 31 bits; none without digits.
std::optional<std::int32_t> leadingHex(std::string_view s) {
    std::int64_t v = 0;
    bool any = false;
    for (const char c : s) {
        const int d = qm::hexDigitValue(static_cast<unsigned char>(c));
        if (d < 0) {
            break;
        }
        any = true;
        // Saturating in each step keeps v * 16 far inside 64 bits, however many digits follow.
        v = std::min<std::int64_t>(v * 16 + d, std::numeric_limits<std::int32_t>::max());
    }
    if (!any) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
}

// The words are views into `line`, which must outlive them. Two adjacent spaces give an empty word
// between them, and an empty line gives one empty word, so the result has at least one element.
std::vector<std::string_view> splitAtSpaces(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t pos = line.find(' ', start);
        if (pos == std::string_view::npos) {
            words.push_back(line.substr(start));
            return words;
        }
        words.push_back(line.substr(start, pos - start));
        start = pos + 1;
    }
}

// Walks the words of one line.
class WordReader {
  public:
    explicit WordReader(std::vector<std::string_view> words) : _words(std::move(words)) {}
    bool done() const { return _next >= _words.size(); }
    std::optional<std::string_view> next() {
        if (done()) {
            return std::nullopt;
        }
        return _words[_next++];
    }
    // Past the last word this gives an empty text, which nextFloat and nextInt turn into 0. A line
    // cut short is therefore noticed by a later check, such as verifySemicolon, and not by the
    // number itself.
    std::string_view nextOrEmpty() { return next().value_or(std::string_view{}); }
    float nextFloat() { return toFloat(nextOrEmpty()); }
    std::int32_t nextInt() { return toInt(nextOrEmpty()); }
    // The semicolon must stand as a word of its own. Running out of words and finding another word
    // give different messages.
    void verifySemicolon() {
        const auto word = next();
        if (!word) {
            fail("CharMetrics is missing a semicolon after a command");
        }
        if (*word != ";") {
            fail("Error: Expected semicolon in stream actual=" + bracketed(*word));
        }
    }

  private:
    std::vector<std::string_view> _words;
    std::size_t _next = 0;
};

// The character a hexadecimal glyph name such as <41> stands for; empty above ASCII.
std::string hexToString(std::string_view token) {
    if (token.size() < 2) {
        fail("Error: Expected hex string of length >= 2 not=" + bracketed(token));
    }
    if (token.front() != '<' || token.back() != '>') {
        fail("String should be enclosed by angle brackets " + bracketed(token));
    }
    // "<>" passes the length and bracket tests but has no digits, so it fails here.
    const auto value = leadingHex(token.substr(1, token.size() - 2));
    if (!value) {
        fail("Error scanning hex string:" + bracketed(token));
    }
    // Only the low byte counts: <0141> gives 0x41, the letter A. A number too large for 31 bits
    // was saturated, so its low byte is 0xFF and the result is empty.
    const int byte = *value & 0xFF;
    if (byte > 127) {
        return {};
    }
    return std::string(1, static_cast<char>(byte));
}

// Reduces a glyph name to its first character, so "Aacute" gives A. An empty name gives 0.
char16_t firstUnit(std::string_view name) {
    return name.empty() ? char16_t{0} : static_cast<char16_t>(static_cast<unsigned char>(name[0]));
}

}  // namespace

// Copies the data, so the caller's buffer may go away afterwards. Oversized data is not copied;
// the reason recorded here makes parse() stop before reading, unless the cache knows the font
// name.
PDFAFMParser::PDFAFMParser(std::string_view data, std::string_view fontName)
    : _data(data.size() <= kMaxInputBytes ? data : std::string_view{}), _fontName(fontName) {
    if (data.size() > kMaxInputBytes) {
        _errorReason = "Error: AFM data too large";
    }
}

void PDFAFMParser::parse() {
    _result.reset();
    MetricCache& cache = metricCache();
    {
        // The lock covers just the lookup, so a long parse does not hold up other fonts. Two
        // threads may then parse the same font at once, which the insertion below settles.
        const std::lock_guard lock(cache.mutex);
        if (const auto it = cache.metrics.find(_fontName); it != cache.metrics.end()) {
            _result = it->second;
            _errorReason.clear();
            return;
        }
    }
    // A reason is already set when the data was too large or an earlier parse failed. It is kept,
    // and the data is not read again.
    if (!_errorReason.empty()) {
        return;
    }
    try {
        auto metric = std::make_shared<PDFAFMFontMetric>(parseFontMetric());
        // The map is built while this thread alone holds the metric, before it is shared as const.
        metric->createCharacterMap();
        std::shared_ptr<const PDFAFMFontMetric> shared = std::move(metric);
        const std::lock_guard lock(cache.mutex);
        if (cache.metrics.size() < kMaxCachedFonts) {
            // If another thread stored the same name meanwhile, try_emplace keeps that entry and
            // this caller takes it too, dropping its own copy. When the cache is full, the caller
            // still gets the metric just parsed.
            shared = cache.metrics.try_emplace(_fontName, shared).first->second;
        }
        _result = std::move(shared);
        _errorReason.clear();
    } catch (const PDFAFMParseException& e) {
        _errorReason = e.what();
    } catch (const std::exception& e) {
        // Failures other than parse errors, such as std::bad_alloc, also end as a reason.
        _errorReason = e.what();
    }
}

// Header keys may come in any order. A repeated key overwrites the earlier value, whereas repeated
// sections add to the lists. Reading stops at EndFontMetrics, and text after it is ignored.
PDFAFMFontMetric PDFAFMParser::parseFontMetric() {
    PDFAFMFontMetric metric;
    const auto first = readString();
    if (!first || *first != "StartFontMetrics") {
        fail("Error: The AFM file should start with StartFontMetrics and not " +
             bracketed(first.value_or("")));
    }
    metric.afmVersion = readFloat();
    while (true) {
        // Taken before the read, since readString moves the position and gives none both at the
        // end and for a non-ASCII token. Both cases fail; only the message differs.
        const bool endOfData = atEnd();
        const auto key = readString();
        if (!key) {
            // A truncated or non-text file gives no metrics.
            fail(endOfData ? std::string("Error: The AFM file ends before EndFontMetrics")
                           : std::string("Unknown AFM key [non-ASCII]"));
        }
        const std::string_view k = *key;
        if (k == "EndFontMetrics") {
            break;
        }
        if (k == "FontName") {
            metric.fontName = readLineValue();
        } else if (k == "FullName") {
            metric.fullName = readLineValue();
        } else if (k == "CharacterSet") {
            metric.characterSet = readLineValue();
        } else if (k == "FamilyName" || k == "Weight" || k == "FontBBox" || k == "Version" ||
                   k == "Notice" || k == "EncodingScheme" || k == "MappingScheme" ||
                   k == "IsBaseFont" || k == "VVector" || k == "IsFixedV" || k == "CapHeight" ||
                   k == "XHeight" || k == "Comment" || k == "UnderlinePosition" ||
                   k == "UnderlineThickness" || k == "ItalicAngle") {
            // These keys are recognised but their values are not kept. They must be listed,
            // because a key that matches no branch fails the whole file.
            skipKeyLine();
        } else if (k == "EscChar") {
            metric.escChar = readInt();
        } else if (k == "Characters") {
            metric.characters = readInt();
        } else if (k == "Ascender") {
            metric.ascender = readFloat();
        } else if (k == "Descender") {
            metric.descender = readFloat();
        } else if (k == "StdHW") {
            metric.standardHorizontalWidth = readFloat();
        } else if (k == "StdVW") {
            metric.standardVerticalWidth = readFloat();
        } else if (k == "CharWidth") {
            metric.charWidth[0] = readFloat();
            metric.charWidth[1] = readFloat();
        } else if (k == "IsFixedPitch") {
            metric.isFixedPitch = readBoolean();
        } else if (k == "StartCharMetrics") {
            const std::int32_t n = readCount();
            // The declared count has to match the entries. One too few leaves a "C" where
            // EndCharMetrics is expected, and one too many hands the EndCharMetrics line to
            // parseCharMetric, which rejects it as a command.
            for (std::int32_t i = 0; i < n; ++i) {
                metric.addCharMetric(parseCharMetric());
            }
            expectToken("EndCharMetrics");
        } else if (k == "StartComposites") {
            const std::int32_t n = readCount();
            for (std::int32_t i = 0; i < n; ++i) {
                metric.addComposite(parseComposite());
            }
            expectToken("EndComposites");
        } else if (k == "StartKernData") {
            parseKernData(metric);
        } else {
            fail("Unknown AFM key " + bracketed(k));
        }
    }
    return metric;
}

void PDFAFMParser::expectToken(std::string_view want) {
    const auto token = readString();
    if (!token || *token != want) {
        expected("Error: Expected ", want, token.value_or(""));
    }
}

// Bounds the loops of the sections. Track kerning needs this most: at the end of the data its
// reads give zeros rather than errors, so the count alone ends that loop. A negative count passes
// and gives no entries.
std::int32_t PDFAFMParser::readCount() {
    const std::int32_t n = readInt();
    if (n > kMaxSectionCount) {
        fail("Error: Section count too large [" + std::to_string(n) + "]");
    }
    return n;
}

// Collects the kerning sections up to EndKernData. At the end of the data it returns without an
// error, and the loop in parseFontMetric then fails because EndFontMetrics is missing.
void PDFAFMParser::parseKernData(PDFAFMFontMetric& metric) {
    while (true) {
        const auto token = readString();
        if (!token || *token == "EndKernData") {
            return;
        }
        const std::string_view t = *token;
        if (t == "StartTrackKern") {
            const std::int32_t n = readCount();
            for (std::int32_t i = 0; i < n; ++i) {
                // Steps over the entry's keyword, so that the next token is the degree.
                readString();
                PDFAFMTrackKern kern;
                kern.degree = readInt();
                kern.minPointSize = readFloat();
                kern.minKern = readFloat();
                kern.maxPointSize = readFloat();
                kern.maxKern = readFloat();
                metric.addTrackKern(kern);
            }
            expectToken("EndTrackKern");
        } else if (t == "StartKernPairs" || t == "StartKernPairs0" || t == "StartKernPairs1") {
            // The three kinds of section have the same entries and the same end token; they differ
            // in the list that receives the pairs.
            const std::int32_t n = readCount();
            for (std::int32_t i = 0; i < n; ++i) {
                const PDFAFMKernPair pair = parseKernPair();
                if (t == "StartKernPairs") {
                    metric.addKernPair(pair);
                } else if (t == "StartKernPairs0") {
                    metric.addKernPair0(pair);
                } else {
                    metric.addKernPair1(pair);
                }
            }
            expectToken("EndKernPairs");
        } else {
            fail("Unknown kerning data type " + bracketed(t));
        }
    }
}

// The command decides which numbers follow; an axis it does not give stays 0. "KPX Aacute V -50"
// yields the characters A and V with x = -50 and y = 0.
PDFAFMKernPair PDFAFMParser::parseKernPair() {
    const std::string c = readString().value_or("");
    PDFAFMKernPair pair;
    if (c == "KP" || c == "KPX" || c == "KPY") {
        pair.firstKernCharacter = firstUnit(readString().value_or(""));
        pair.secondKernCharacter = firstUnit(readString().value_or(""));
        if (c == "KP") {
            pair.x = readFloat();
            pair.y = readFloat();
        } else if (c == "KPX") {
            pair.x = readFloat();
        } else {
            pair.y = readFloat();
        }
    } else if (c == "KPH") {
        // Here the names are hexadecimal: <41> <56> gives A and V. A code above ASCII becomes 0.
        pair.firstKernCharacter = firstUnit(hexToString(readString().value_or("")));
        pair.secondKernCharacter = firstUnit(hexToString(readString().value_or("")));
        pair.x = readFloat();
        pair.y = readFloat();
    } else {
        fail("Error expected kern pair command actual=" + bracketed(c));
    }
    return pair;
}

// "CC Aacute 2 ; PCC A 0 0 ; PCC acute 194 214 ;" loses its semicolons first, then reads as the
// name Aacute, the count 2 and two parts, the second displaced by 194 and 214. The words are
// views, so `line` has to stay alive until the end.
PDFAFMComposite PDFAFMParser::parseComposite() {
    const std::string line = readLine().value_or("");
    std::vector<std::string_view> words;
    for (const std::string_view w : splitAtSpaces(line)) {
        if (w != ";") {
            words.push_back(w);
        }
    }
    WordReader reader(std::move(words));
    PDFAFMComposite composite;
    if (const std::string_view cc = reader.nextOrEmpty(); cc != "CC") {
        expected("Expected ", "CC", cc);
    }
    composite.name = std::string(reader.nextOrEmpty());
    // A count above the limit is lowered, not rejected. If it exceeds the parts present, the next
    // word is not "PCC" and the line fails; if it is lower, the remaining parts are ignored.
    const std::int32_t n = std::min(reader.nextInt(), kMaxSectionCount);
    for (std::int32_t i = 0; i < n; ++i) {
        if (const std::string_view pcc = reader.nextOrEmpty(); pcc != "PCC") {
            expected("Expected ", "PCC", pcc);
        }
        PDFAFMCompositePart part;
        part.name = std::string(reader.nextOrEmpty());
        part.xDisplacement = reader.nextInt();
        part.yDisplacement = reader.nextInt();
        composite.parts.push_back(std::move(part));
    }
    return composite;
}

// Reads one line of commands in any order, each closed by a semicolon. "C 65 ; WX 722 ; N A ; B 14
// 0 708 718 ;" sets the code 65, the width 722, the name A and the four box edges. Fields without
// a command keep their defaults.
PDFAFMCharMetric PDFAFMParser::parseCharMetric() {
    PDFAFMCharMetric metric;
    try {
        const std::string line = readLine().value_or("");
        WordReader words(splitAtSpaces(line));
        while (!words.done()) {
            const std::string_view command = words.nextOrEmpty();
            if (command == "C") {
                metric.characterCode = words.nextInt();
            } else if (command == "CH") {
                std::string_view word = words.nextOrEmpty();
                if (!word.empty() && word.front() == '<') {
                    word.remove_prefix(1);
                }
                // leadingHex stops at the closing bracket, so "41>" gives 65. Without a digit the
                // code keeps the value it had.
                if (const auto code = leadingHex(word)) {
                    metric.characterCode = *code;
                }
            } else if (command == "WX") {
                metric.wx = words.nextFloat();
            } else if (command == "W0X") {
                metric.w0x = words.nextFloat();
            } else if (command == "W1X") {
                metric.w1x = words.nextFloat();
            } else if (command == "WY") {
                metric.wy = words.nextFloat();
            } else if (command == "W0Y") {
                metric.w0y = words.nextFloat();
            } else if (command == "W1Y") {
                metric.w1y = words.nextFloat();
            } else if (command == "W" || command == "W0" || command == "W1" || command == "VV") {
                auto& pair = command == "W"    ? metric.w
                             : command == "W0" ? metric.w0
                             : command == "W1" ? metric.w1
                                               : metric.vv;
                pair[0] = words.nextFloat();
                pair[1] = words.nextFloat();
            } else if (command == "N") {
                metric.name = std::string(words.nextOrEmpty());
            } else if (command == "B") {
                metric.boundingBox.llx = words.nextFloat();
                metric.boundingBox.lly = words.nextFloat();
                metric.boundingBox.urx = words.nextFloat();
                metric.boundingBox.ury = words.nextFloat();
            } else if (command == "L") {
                PDFAFMLigature ligature;
                ligature.successor = std::string(words.nextOrEmpty());
                ligature.ligature = std::string(words.nextOrEmpty());
                metric.ligatures.push_back(std::move(ligature));
            } else {
                fail("Unknown CharMetrics command " + bracketed(command));
            }
            words.verifySemicolon();
        }
    } catch (const PDFAFMParseException& e) {
        fail(std::string("Error: Corrupt AFM document:") + bracketed(e.what()));
    }
    return metric;
}

bool PDFAFMParser::readBoolean() {
    return toBool(readString().value_or(""));
}

std::int32_t PDFAFMParser::readInt() {
    return toInt(readString().value_or(""));
}

float PDFAFMParser::readFloat() {
    return toFloat(readString().value_or(""));
}

// Returns the next line that is not blank, without its leading whitespace; trailing spaces stay. A
// line with a non-ASCII byte is consumed but gives none, which the callers here treat as an empty
// line.
std::optional<std::string> PDFAFMParser::readLine() {
    while (!atEnd() && isWhitespace(static_cast<std::uint8_t>(_data[_position]))) {
        ++_position;
    }
    if (atEnd()) {
        return std::nullopt;
    }
    const std::size_t start = _position;
    while (!atEnd() && !isEOL(static_cast<std::uint8_t>(_data[_position]))) {
        ++_position;
    }
    std::string value = _data.substr(start, _position - start);
    if (!atEnd()) {
        ++_position;
    }
    if (!isAscii(value)) {
        return std::nullopt;
    }
    return value;
}

// Besides the token, this consumes the single byte that ended it and records whether that byte was
// a line end.
std::optional<std::string> PDFAFMParser::readString() {
    while (!atEnd() && isWhitespace(static_cast<std::uint8_t>(_data[_position]))) {
        ++_position;
    }
    if (atEnd()) {
        return std::nullopt;
    }
    const std::size_t start = _position;
    while (!atEnd() && !isWhitespace(static_cast<std::uint8_t>(_data[_position]))) {
        ++_position;
    }
    std::string token = _data.substr(start, _position - start);
    // The end of the data counts as a line end, so a key that is the last token has no value to
    // look for.
    _lastTokenEndedLine = true;
    if (!atEnd()) {
        _lastTokenEndedLine = isEOL(readByte());
    }
    if (!isAscii(token)) {
        return std::nullopt;
    }
    return token;
}

// Must directly follow the readString that read the key, because the flag describes the latest
// token. Without the test, readLine would skip ahead and return the next line as this key's value.
std::string PDFAFMParser::readLineValue() {
    if (_lastTokenEndedLine) {
        return {};
    }
    return readLine().value_or("");
}

void PDFAFMParser::skipLine() {
    // readByte advances inside the condition, so the line end is consumed as well.
    while (!atEnd() && !isEOL(readByte())) {
    }
}

void PDFAFMParser::skipKeyLine() {
    // When the key already ended its line, skipping would swallow the following line and the key
    // on it.
    if (!_lastTokenEndedLine) {
        skipLine();
    }
}

// Does not check the range; callers test atEnd() first.
std::uint8_t PDFAFMParser::readByte() {
    return static_cast<std::uint8_t>(_data[_position++]);
}

}  // namespace qm
