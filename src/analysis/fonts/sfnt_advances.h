// The Unicode cmap and horizontal metrics of one face of an OpenType or TrueType file, read
// straight from its tables: what the system font needs to measure a character, without the
// cost of opening the whole face. Only faces whose Unicode cmap is of format 12 and whose
// tables are well formed are taken; they give the glyphs and unscaled advances FreeType gives.
// The file stays mapped while the object lives, and only the parts looked at are read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/mapped_file.h"

namespace qm {

class SfntAdvances {
  public:
    // Face `index` of the file at `path`; none when the file or a table is not one this reader
    // takes (the caller then reads the face with FreeType).
    static std::optional<SfntAdvances> open(const std::string& path, int index);

    std::uint16_t unitsPerEm() const { return unitsPerEm_; }
    // The glyph of a character; 0 when the face has none.
    std::uint32_t glyph(char32_t character) const;
    // The advance of a glyph in font units; none past the face's glyphs.
    std::optional<std::int64_t> advance(std::uint32_t glyph) const;

  private:
    std::shared_ptr<const MappedFile> file_;
    std::uint16_t unitsPerEm_ = 0;
    std::uint32_t glyphCount_ = 0;
    // The format 12 groups as stored (start, end, first glyph: 12 bytes each, big-endian).
    std::span<const std::uint8_t> groups_;
    // The hmtx table as stored, and its count of long metrics.
    std::span<const std::uint8_t> metrics_;
    std::uint32_t longMetrics_ = 0;
};

}  // namespace qm
