// An embedded font program (Type 1, CFF, TrueType or OpenType) read with FreeType, for what it
// tells of its characters: its own encoding, its glyph names and its Unicode character map.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

class PDFFontProgram {
  public:
    // Programs larger than this are not read.
    static constexpr std::size_t kMaxProgramBytes = std::size_t{32} << 20;

    // None when FreeType cannot read the bytes as a font.
    static std::optional<PDFFontProgram> open(std::string bytes);

    PDFFontProgram(PDFFontProgram&&) noexcept;
    PDFFontProgram& operator=(PDFFontProgram&&) noexcept;
    ~PDFFontProgram();

    // The glyph that a one-byte code selects through the program's own encoding: a Type 1 or
    // CFF built-in encoding, or a symbolic TrueType (3,0) or (1,0) character map; 0 for none.
    std::uint32_t glyphOfCode(std::uint8_t code) const;
    // The glyph of a PostScript glyph name; 0 for none.
    std::uint32_t glyphOfName(const std::string& name) const;
    // The glyph's PostScript name; empty when the program names none.
    std::string glyphName(std::uint32_t glyph) const;
    // The glyph of a CID in a CID-keyed program, the CID itself in any other; 0 for none.
    std::uint32_t glyphOfCID(std::uint32_t cid) const;
    // Glyph → character, reversed from the program's Unicode character map (the lowest
    // character wins where several map to one glyph); empty without such a map.
    std::unordered_map<std::uint32_t, char32_t> unicodeByGlyph() const;
    bool hasGlyphNames() const;
    // Whether glyphs are reached through CIDs (a CID-keyed CFF program).
    bool isCIDKeyed() const;

  private:
    struct Face;
    explicit PDFFontProgram(std::unique_ptr<Face> face);

    std::unique_ptr<Face> face_;
};

}  // namespace qm
