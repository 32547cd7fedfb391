#include "analysis/text/pdf_glyph_edges.h"

#include <bit>

PDFGlyphEdges::PDFGlyphEdges(std::span<const double> edges, std::span<const double> widths)
    : size_(edges.size()) {
    const std::size_t words = (size_ + 63) / 64;
    follows_.assign(words, 0);
    storedBefore_.reserve(words);
    std::vector<double> stored;
    for (std::size_t i = 0; i < size_; ++i) {
        if (i % 64 == 0) {
            storedBefore_.push_back(static_cast<std::uint32_t>(stored.size()));
        }
        // Bits compared, so that only an edge computed again exactly as it was follows.
        if (i > 0 && std::bit_cast<std::uint64_t>(edges[i - 1] + widths[i - 1]) ==
                         std::bit_cast<std::uint64_t>(edges[i])) {
            follows_[i / 64] |= std::uint64_t{1} << (i % 64);
        } else {
            stored.push_back(edges[i]);
        }
    }
    // Edges that do not follow may still repeat (a column of vertical text).
    stored_ = PDFPackedDoubles(stored);
}

double PDFGlyphEdges::stored(std::size_t i) const {
    const std::uint64_t below = (std::uint64_t{1} << (i % 64)) - 1;
    const auto before = static_cast<std::size_t>(std::popcount(~follows_[i / 64] & below));
    return stored_[storedBefore_[i / 64] + before];
}

double PDFGlyphEdges::at(std::size_t i, const PDFPackedDoubles& widths) const {
    // The nearest glyph at or before `i` whose edge is stored (the first glyph's always is).
    std::size_t word = i / 64;
    std::uint64_t stops = ~follows_[word] & ((std::uint64_t{2} << (i % 64)) - 1);
    while (stops == 0) {
        stops = ~follows_[--word];
    }
    const std::size_t start = word * 64 + (63 - static_cast<std::size_t>(std::countl_zero(stops)));
    double edge = stored(start);
    for (std::size_t k = start + 1; k <= i; ++k) {
        edge = edge + widths[k - 1];
    }
    return edge;
}
