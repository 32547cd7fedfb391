// Glyph-name rows from which the process-wide glyph-name tables are built.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qm::glyph_tables {

struct GlyphNameRow {
    std::string_view name;
    std::u16string_view text;
};

// The Latin character set: the glyph names of the standard, Mac Roman, Windows ANSI and PDF
// document encodings.
extern const std::array<GlyphNameRow, 229> kStandardRows;
// The Mac expert character set.
extern const std::array<GlyphNameRow, 165> kExpertRows;
// The Zapf Dingbats glyph list without the bracket ornaments.
extern const std::array<GlyphNameRow, 188> kZapfRows;

// The Adobe Glyph List, compiled when the program is built: rows sorted by name, without
// private-use or non-BMP characters, each name once. Row `index` of glyphListSize().
std::size_t glyphListSize();
GlyphNameRow glyphListRow(std::size_t index);

}  // namespace qm::glyph_tables
