// A column of doubles kept exactly in less room. When few distinct values repeat (the baselines,
// heights and advances of a page's glyphs), each is stored once and the column holds 16-bit
// indices into them; otherwise it holds the values themselves. Values are told apart by their bits,
// so every value, signed zeros and NaNs included, reads back as it was stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class PDFPackedDoubles {
  public:
    PDFPackedDoubles() = default;
    explicit PDFPackedDoubles(std::span<const double> values);

    std::size_t size() const { return indexed() ? indices_.size() : values_.size(); }
    double operator[](std::size_t i) const { return indexed() ? values_[indices_[i]] : values_[i]; }
    // Whether the column holds indices into its distinct values.
    bool indexed() const { return !indices_.empty(); }

  private:
    // Stores the values once each with indices, when that takes less room; false otherwise,
    // with nothing stored.
    bool index(std::span<const double> values);

    std::vector<double> values_;
    std::vector<std::uint16_t> indices_;
};
