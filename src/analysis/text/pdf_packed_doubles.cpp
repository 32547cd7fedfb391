#include "analysis/text/pdf_packed_doubles.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// Values seen before a column is judged by how often they repeat.
constexpr std::size_t kFirstJudgement = 64;

}  // namespace

PDFPackedDoubles::PDFPackedDoubles(std::span<const double> values) {
    if (!index(values)) {
        values_.assign(values.begin(), values.end());
    }
}

bool PDFPackedDoubles::index(std::span<const double> values) {
    const std::size_t count = values.size();
    // Indices pay when 2 bytes per value and 8 per distinct value take less than 8 per value.
    if (count == 0) {
        return false;
    }
    const std::size_t maxDistinct = std::min<std::size_t>(
        std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1, (count * 6 - 1) / 8);
    if (maxDistinct == 0) {
        return false;
    }
    // Open addressing over the distinct values: each slot holds an index + 1, or 0 when free.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, maxDistinct * 2));
    const std::size_t mask = capacity - 1;
    const int shift = 64 - std::countr_zero(capacity);
    std::vector<std::uint32_t> slots(capacity, 0);
    values_.clear();
    indices_.resize(count);
    std::uint64_t lastBits = 0;
    std::uint16_t lastIndex = 0;
    const auto giveUp = [this] {
        values_ = {};
        indices_ = {};
        return false;
    };
    for (std::size_t i = 0; i < count; ++i) {
        // Mostly distinct values so far: the values themselves take less room. Judged at each
        // power of two (tested without a population count, which is a call on baseline x86-64).
        if (i >= kFirstJudgement && (i & (i - 1)) == 0 && values_.size() * 4 > i * 3) {
            return giveUp();
        }
        const auto bits = std::bit_cast<std::uint64_t>(values[i]);
        // Neighbours often repeat a value (glyphs on one baseline).
        if (i > 0 && bits == lastBits) {
            indices_[i] = lastIndex;
            continue;
        }
        std::size_t slot = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> shift);
        while (slots[slot] != 0 && std::bit_cast<std::uint64_t>(values_[slots[slot] - 1]) != bits) {
            slot = (slot + 1) & mask;
        }
        if (slots[slot] == 0) {
            if (values_.size() == maxDistinct) {
                return giveUp();
            }
            values_.push_back(values[i]);
            slots[slot] = static_cast<std::uint32_t>(values_.size());
        }
        lastBits = bits;
        lastIndex = static_cast<std::uint16_t>(slots[slot] - 1);
        indices_[i] = lastIndex;
    }
    values_.shrink_to_fit();
    return true;
}
