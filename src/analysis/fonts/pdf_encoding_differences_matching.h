// Turns a glyph name of a font's Differences array into the text it stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

class PDFEncodingDifferencesMatching {
  public:
    using Table = std::unordered_map<std::string_view, std::u16string_view>;

    // The process-wide tables, each built once on first use (safe under concurrent first use).
    static const Table& createMathincgDictionary();
    static const Table& createMathincgDictionaryForExpert();
    static const Table& createMathincgDictionaryForZapf();

    // The text of `glyphName` for a font whose encoding is `encoding`: the consulted tables,
    // then the name without a "." suffix, then the bundled Adobe Glyph List (private-use
    // characters left out), then a "uniXXXX" or "uXXXX".."uXXXXXX" name decoded, then a
    // ligature name of such parts joined by "_"; empty for any other name.
    static std::u16string matchingNSString(std::string_view glyphName, std::int32_t encoding);
    // Whether the dingbats table may answer: by the encoding as above, or never (for every font
    // but the dingbats font, whose names "a1".."a191" other fonts use for their own glyphs).
    enum class ZapfTable { ByEncoding, Never };
    static std::u16string matchingNSString(std::string_view glyphName, std::int32_t encoding,
                                           ZapfTable zapf);

    // The UTF-16 text of an AGL "uni" or "u" name; empty when the name is not one.
    static std::u16string decodeUnicodeName(std::string_view glyphName);
};

}  // namespace qm
