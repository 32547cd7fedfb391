// The left edges of a page's glyphs, kept exactly in little room. Along a line most glyphs start
// exactly where the one before ended (its edge plus its width), so only the edges that do not are
// stored; the others are computed again, with the same arithmetic, from the widths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/text/pdf_packed_doubles.h"

class PDFGlyphEdges {
  public:
    PDFGlyphEdges() = default;
    // `widths` holds the same number of values as `edges`.
    PDFGlyphEdges(std::span<const double> edges, std::span<const double> widths);

    std::size_t size() const { return size_; }
    // Edge `i`; `widths` is the column of widths the edges were made with.
    double at(std::size_t i, const PDFPackedDoubles& widths) const;
    // Whether edge `i` is computed from the one before rather than stored.
    bool follows(std::size_t i) const { return ((follows_[i / 64] >> (i % 64)) & 1) != 0; }

  private:
    // The stored edge of glyph `i`, which must not follow the one before.
    double stored(std::size_t i) const;

    std::size_t size_ = 0;
    // One bit per glyph: set when its edge follows from the glyph before.
    std::vector<std::uint64_t> follows_;
    // For each word of bits, the stored edges before it.
    std::vector<std::uint32_t> storedBefore_;
    PDFPackedDoubles stored_;
};
