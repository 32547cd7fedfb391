/*
 * Finds the text of a glyph name by trying sources from the most specific to the most general.
 * matchingNSString drives the search: it asks lookUp for the full name, then for the name without
 * its suffix, and then hands the rest to componentText, which adds the sorted glyph list and the
 * names that spell out hexadecimal values. Names joined by underscores are split and each part
 * takes the same path. An empty result means that no source knew the name.
 */
#include "analysis/fonts/pdf_encoding_differences_matching.h"

#include <algorithm>
#include <optional>
#include <string>

#include "analysis/fonts/glyph_name_tables.h"
#include "analysis/objects/hex_digit.h"
#include "platform/utf8.h"

namespace qm {

namespace {

// The table stores views, so the characters behind the rows must outlive it. When a name is
// repeated, emplace keeps the first row.
template <std::size_t N>
PDFEncodingDifferencesMatching::Table buildTable(
    const std::array<glyph_tables::GlyphNameRow, N>& rows) {
    PDFEncodingDifferencesMatching::Table table;
    table.reserve(N);
    for (const auto& row : rows) {
        table.emplace(row.name, row.text);
    }
    return table;
}

std::optional<std::u16string_view> find(const PDFEncodingDifferencesMatching::Table& table,
                                        std::string_view name) {
    const auto it = table.find(name);
    if (it == table.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The tables consulted for an encoding, in order.
std::optional<std::u16string_view> lookUp(std::string_view name, std::int32_t encoding,
                                          PDFEncodingDifferencesMatching::ZapfTable zapf) {
    // The standard rows are asked first whatever the encoding, so their text wins over an expert
    // or dingbats row of the same name.
    if (auto text = find(PDFEncodingDifferencesMatching::createMathincgDictionary(), name)) {
        return text;
    }
    switch (encoding) {
        case 1:
        case 2:
        case 4:
            return std::nullopt;
        case 3:
            return find(PDFEncodingDifferencesMatching::createMathincgDictionaryForExpert(), name);
        default:
            if (zapf == PDFEncodingDifferencesMatching::ZapfTable::Never) {
                return std::nullopt;
            }
            return find(PDFEncodingDifferencesMatching::createMathincgDictionaryForZapf(), name);
    }
}

// The Adobe Glyph List's text for `name`.
std::optional<std::u16string_view> glyphListText(std::string_view name) {
    // The first row whose name is not below `name`.
    std::size_t low = 0;
    // The binary search needs the list sorted by name in ascending order; an unsorted row could
    // make listed names unfindable.
    std::size_t high = glyph_tables::glyphListSize();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (glyph_tables::glyphListRow(middle).name < name) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // A name above the last row leaves low one past the end, where there is no row to read.
    if (low == glyph_tables::glyphListSize()) {
        return std::nullopt;
    }
    const glyph_tables::GlyphNameRow row = glyph_tables::glyphListRow(low);
    if (row.name != name) {
        return std::nullopt;
    }
    return row.text;
}

// The text of one name without its suffix: a listed glyph name, a name of the Adobe Glyph List
// or a uniXXXX / uXXXX name.
std::u16string componentText(std::string_view name, std::int32_t encoding,
                             PDFEncodingDifferencesMatching::ZapfTable zapf) {
    // matchingNSString has already tried this for a name without underscores; the parts of a
    // ligature get their first table lookup here.
    if (const auto text = lookUp(name, encoding, zapf)) {
        return std::u16string(*text);
    }
    if (const auto text = glyphListText(name)) {
        return std::u16string(*text);
    }
    return PDFEncodingDifferencesMatching::decodeUnicodeName(name);
}

}  // namespace

const PDFEncodingDifferencesMatching::Table&
PDFEncodingDifferencesMatching::createMathincgDictionary() {
    static const Table table = buildTable(glyph_tables::kStandardRows);
    return table;
}

const PDFEncodingDifferencesMatching::Table&
PDFEncodingDifferencesMatching::createMathincgDictionaryForExpert() {
    static const Table table = buildTable(glyph_tables::kExpertRows);
    return table;
}

const PDFEncodingDifferencesMatching::Table&
PDFEncodingDifferencesMatching::createMathincgDictionaryForZapf() {
    static const Table table = buildTable(glyph_tables::kZapfRows);
    return table;
}

std::u16string PDFEncodingDifferencesMatching::decodeUnicodeName(std::string_view name) {
    std::u16string text;
    // "uni00410042" has eight digits and gives "AB".
    if (name.size() >= 7 && name.substr(0, 3) == "uni") {
        // One or more groups of four hexadecimal digits, each a BMP character.
        const std::string_view digits = name.substr(3);
        if (digits.size() % 4 != 0) {
            return {};
        }
        for (std::size_t i = 0; i < digits.size(); i += 4) {
            const auto v = hexNumberValue(digits.substr(i, 4));
            // One bad group rejects the whole name. Surrogates count as bad even in pairs, so
            // "uniD83DDE00" gives no text.
            if (!v || isSurrogate(*v)) {
                return {};
            }
            appendUtf16(text, *v);
        }
        return text;
    }
    // The length leaves four to six digits after the "u". "u1F600" lies beyond the BMP and is
    // appended as two UTF-16 units.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') {
        const auto v = hexNumberValue(name.substr(1));
        if (!v || isSurrogate(*v) || *v > 0x10FFFF) {
            return {};
        }
        appendUtf16(text, *v);
    }
    return text;
}

std::u16string PDFEncodingDifferencesMatching::matchingNSString(std::string_view glyphName,
                                                                std::int32_t encoding) {
    return matchingNSString(glyphName, encoding, ZapfTable::ByEncoding);
}

std::u16string PDFEncodingDifferencesMatching::matchingNSString(std::string_view glyphName,
                                                                std::int32_t encoding,
                                                                ZapfTable zapf) {
    // The full name goes first, so that a table entry that itself contains a dot or an underscore
    // is found before the name is cut.
    if (const auto text = lookUp(glyphName, encoding, zapf)) {
        return std::u16string(*text);
    }
    std::string_view base = glyphName;
    // The cut is at the first dot, so "a.sc" becomes "a". A dot at the start, as in ".notdef",
    // does not count, since it would leave an empty base.
    if (const auto dot = glyphName.find('.'); dot != std::string_view::npos && dot > 0) {
        base = glyphName.substr(0, dot);
        if (const auto text = lookUp(base, encoding, zapf)) {
            return std::u16string(*text);
        }
    }
    if (auto text = componentText(base, encoding, zapf); !text.empty()) {
        return text;
    }
    // A ligature written as its components joined by underscores ("f_f_i").
    if (base.find('_') != std::string_view::npos) {
        std::u16string text;
        std::size_t start = 0;
        // The comparison includes the end, so that the empty part after a trailing underscore is
        // looked up as well; with a plain less-than, "f_" would pass as "f". After the last part,
        // start is size + 1 and the loop ends.
        while (start <= base.size()) {
            const std::size_t end = std::min(base.find('_', start), base.size());
            const std::u16string part =
                componentText(base.substr(start, end - start), encoding, zapf);
            // A part without text voids the whole ligature, so the caller does not get a partial
            // text.
            if (part.empty()) {
                return {};
            }
            text += part;
            start = end + 1;
        }
        return text;
    }
    // Any other name (such as "g3" or "cid1234", made up by font subsetters) says nothing of its
    // character.
    return {};
}

}  // namespace qm
