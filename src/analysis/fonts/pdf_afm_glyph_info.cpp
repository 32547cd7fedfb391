/*
 * Gives the widths and vertical extent of the standard fonts from their AFM metrics, chosen by the
 * font's BaseFont name. Once a constructor has a metric, the font's Encoding is worked into a
 * table of 256 widths, which width() prefers to the codes of the metric itself. Table entries stay
 * in glyph space and are converted at each lookup. Without a metric, widths are 0, and ascent and
 * descent come from the base class or fixed defaults.
 */
#include "analysis/fonts/pdf_afm_glyph_info.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/cmaps/bundled_resource_file.h"
#include "analysis/fonts/glyph_name_tables.h"
#include "analysis/fonts/pdf_afm_font_metric.h"
#include "analysis/fonts/pdf_afm_parser.h"
#include "analysis/fonts/pdf_character_sets.h"
#include "analysis/fonts/pdf_differences.h"
#include "analysis/fonts/pdf_standard_font_metrics.h"
#include "platform/resource_locator.h"

namespace qm {

namespace {

// Gives an empty name when BaseFont is missing or holds no string.
std::string baseFontOf(const PDFValue& font) {
    const PDFValue* name = font.find("BaseFont");
    return name != nullptr && name->string() != nullptr ? *name->string() : std::string();
}

// The glyph names that stand for a character, from the Latin glyph-name table.
const std::unordered_map<char16_t, std::vector<std::string_view>>& namesByCharacter() {
    static const auto table = []() {
        std::unordered_map<char16_t, std::vector<std::string_view>> names;
        for (const auto& row : glyph_tables::kStandardRows) {
            // Rows of several letters have no single character to be found by.
            if (row.text.size() == 1) {
                names[row.text[0]].push_back(row.name);
            }
        }
        // The Latin encodings give these two codes the glyphs of space and hyphen.
        names[0x00A0].push_back("space");
        names[0x00AD].push_back("hyphen");
        // The table spells these out as letter pairs.
        names[0x0152].push_back("OE");
        names[0x0153].push_back("oe");
        names[0xFB01].push_back("fi");
        names[0xFB02].push_back("fl");
        return names;
    }();
    return table;
}

// Any other name, such as MacExpertEncoding, gives none, and the codes of the font's metric then
// apply.
std::optional<PDFCharacterSet> baseEncodingSet(const PDFValue* name) {
    if (name == nullptr || name->string() == nullptr) {
        return std::nullopt;
    }
    const std::string& n = *name->string();
    if (n == "WinAnsiEncoding") {
        return PDFCharacterSet::WinAnsi;
    }
    if (n == "MacRomanEncoding") {
        return PDFCharacterSet::MacRoman;
    }
    if (n == "StandardEncoding") {
        return PDFCharacterSet::Standard;
    }
    if (n == "PDFDocEncoding") {
        return PDFCharacterSet::PDFDoc;
    }
    return std::nullopt;
}

}  // namespace

PDFAFMGlyphInfo::PDFAFMGlyphInfo(std::shared_ptr<const PDFValue> fontResource)
    : PDFGlyphInfo(std::move(fontResource)) {
    // Read through the accessor, because the parameter of the same name has already been moved
    // from.
    _metric = standardFontMetric(baseFontOf(this->fontResource()));
    if (_metric) {
        buildEncodedWidths();
    }
}

PDFAFMGlyphInfo::PDFAFMGlyphInfo(std::shared_ptr<const PDFValue> fontResource,
                                 const std::filesystem::path& afmDirectory)
    : PDFGlyphInfo(std::move(fontResource)) {
    const std::string name = baseFontOf(this->fontResource());
    // BaseFont comes from the document, so it becomes part of a file path only when it is a
    // standard font name.
    if (!isStandardFontName(name)) {
        return;
    }
    const auto data = readBundledFile(afmDirectory, name + ".afm", PDFAFMParser::kMaxInputBytes);
    if (!data) {
        return;
    }
    PDFAFMParser parser(*data, name);
    parser.parse();
    _metric = parser.parseResult();
    if (_metric) {
        buildEncodedWidths();
    }
}

bool PDFAFMGlyphInfo::isStandard14Fonts(const PDFValue& fontResource) {
    return isStandardFontName(baseFontOf(fontResource));
}

// Needs _metric to be set, which both constructors check first. The table stays unset when the
// encoding changes nothing, and width() then uses the metric's own codes.
void PDFAFMGlyphInfo::buildEncodedWidths() {
    const PDFValue* encoding = fontResource().find("Encoding");
    if (encoding == nullptr) {
        return;
    }
    const bool symbolic =
        baseFontOf(fontResource()) == "Symbol" || baseFontOf(fontResource()) == "ZapfDingbats";
    std::optional<PDFCharacterSet> base;
    std::map<std::uint32_t, std::string> differences;
    // Encoding is either a dictionary with an optional base and differences, or just the name of a
    // base encoding.
    if (encoding->dictionary() != nullptr) {
        base = baseEncodingSet(encoding->find("BaseEncoding"));
        if (const PDFValue* d = encoding->find("Differences")) {
            differences = pdfDifferencesNames(*d);
        }
    } else {
        base = baseEncodingSet(encoding);
    }
    if (symbolic) {
        // Symbolic fonts keep their own encoding under any base encoding.
        base.reset();
    }
    if (!base && differences.empty()) {
        return;
    }

    // The keys point into the names of the metric's records, which outlive this local map. If a
    // name occurs twice, its first record counts.
    std::unordered_map<std::string_view, double> widthByName;
    for (const auto& metric : _metric->charMetrics()) {
        widthByName.emplace(metric.name, metric.wx);
    }
    auto widthOfName = [&widthByName](std::string_view name) -> std::optional<double> {
        const auto it = widthByName.find(name);
        return it == widthByName.end() ? std::nullopt : std::optional<double>(it->second);
    };

    std::array<double, 256> widths{};
    for (unsigned code = 0; code < 256; ++code) {
        // A difference overrides the base encoding even if the font lacks the named glyph; the
        // width is then 0, not that of the base character.
        if (const auto it = differences.find(code); it != differences.end()) {
            widths[code] = widthOfName(it->second).value_or(0.0);
            continue;
        }
        // Differences without a usable base sit on top of the font's own encoding, as for Symbol.
        if (!base) {
            widths[code] = _metric->characterWidthWithCode(static_cast<std::uint16_t>(code));
            continue;
        }
        // The way from code to width goes through the character and its glyph names: under
        // WinAnsi, 65 decodes to U+0041, whose name "A" leads to the WX of that record.
        const char16_t character =
            PDFCharacterSets::decodeByte(*base, static_cast<std::uint8_t>(code));
        const auto names = namesByCharacter().find(character);
        if (character == 0 || names == namesByCharacter().end()) {
            continue;
        }
        // A character may have several names, and the first one the font knows decides. If none
        // fits, the width stays 0.
        for (const auto name : names->second) {
            if (const auto w = widthOfName(name)) {
                widths[code] = *w;
                break;
            }
        }
    }
    _encodedWidths = widths;
}

double PDFAFMGlyphInfo::width(std::uint16_t code) const {
    if (!_metric) {
        return 0.0;
    }
    // The table covers one-byte codes only; higher ones go to the metric.
    if (_encodedWidths && code < 256) {
        return convertGlyphSpaceNumber((*_encodedWidths)[code]);
    }
    return convertGlyphSpaceNumber(_metric->characterWidthWithCode(code));
}

std::optional<double> PDFAFMGlyphInfo::ownWidth(std::uint16_t code) const {
    // A width of 0 also stands for a code the metric does not list, so it is reported as none.
    const double advance = width(code);
    return advance > 0 ? std::optional<double>(advance) : std::nullopt;
}

double PDFAFMGlyphInfo::ascent() const {
    // An ascender of 0 counts as not given, and the base class value, then 700 units, takes its
    // place. An ascender of 718 at font size 10 gives 7.18.
    if (_metric && _metric->ascender > 0) {
        return _metric->ascender / 1000.0 * fontSize();
    }
    const double base = baseAscent();
    return base > 0 ? base : convertGlyphSpaceNumber(700);
}

double PDFAFMGlyphInfo::descent() const {
    // Descents lie below the baseline, so only a negative value counts as given: -207 at font size
    // 10 gives -2.07.
    if (_metric && _metric->descender < 0) {
        return _metric->descender / 1000.0 * fontSize();
    }
    const double base = baseDescent();
    return base < 0 ? base : convertGlyphSpaceNumber(-300);
}

}  // namespace qm
