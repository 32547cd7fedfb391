// What a font's embedded program, or the metrics of a standard symbol font, tell of the
// characters its codes stand for.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/cmaps/pdf_cmap_parser.h"
#include "analysis/fonts/pdf_encoding_differences_matching.h"
#include "analysis/fonts/pdf_font_program.h"
#include "analysis/objects/pdf_value.h"

namespace qm {

// One-byte code → the text of the glyph it selects; empty for a code that selects none.
using PDFBuiltInEncoding = std::array<std::u16string, 256>;

// The embedded program of a font or descendant font dictionary (FontFile, FontFile2 or
// FontFile3 of its descriptor); none when it has none that FreeType reads.
std::optional<PDFFontProgram> pdfEmbeddedProgram(const PDFValue& font);

// A simple font's own encoding: its embedded program's built-in encoding or symbolic character
// map, glyphs read through their names or the program's Unicode map; without a program, the
// codes of the standard Symbol and ZapfDingbats metrics. None when neither gives a character.
// `zapf` says whether the program's glyph names may be read through the dingbats table.
std::optional<PDFBuiltInEncoding> pdfBuiltInEncoding(
    const PDFValue& font, PDFEncodingDifferencesMatching::ZapfTable zapf);

// The text of a glyph named `name` in `program`, through its Unicode map; empty when none.
std::u16string pdfTextOfGlyphName(const PDFFontProgram& program, const std::string& name);

// CID → text for a CID-keyed font without a usable ToUnicode, from its descendant's embedded
// TrueType or OpenType program: CIDToGIDMap, then the program's Unicode map reversed. Null when
// the program gives no character, and once `stop` (may be null) is set while the CIDs are read.
std::shared_ptr<const PDFCmapTable> pdfProgramCIDMapping(const PDFValue& descendant,
                                                         const std::atomic<bool>* stop = nullptr);

}  // namespace qm
