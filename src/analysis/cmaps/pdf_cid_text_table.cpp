/*
 * Stores texts by 16-bit key and looks them up. Single units sit directly in an array indexed by
 * key, while longer texts are marked there and found through a sorted index into a pool. Lookups
 * go through spans, which view either the caller's data or the table's own vectors.
 */
#include "analysis/cmaps/pdf_cid_text_table.h"

#include <algorithm>

#include "analysis/pipeline/pdf_stop_check.h"

namespace qm {

PDFCidTextTable::PDFCidTextTable(std::span<const char16_t> units, std::span<const Several> several,
                                 std::span<const char16_t> pool, std::size_t entries)
    : units_(units), several_(several), pool_(pool), entries_(entries) {}

// Two passes are made: the first finds the highest key that has text, the second fills the array
// sized for it.
PDFCidTextTable::PDFCidTextTable(const PDFCmapTable& table, const std::atomic<bool>* stop) {
    PDFStopCheck check(stop);
    // Counts an entry read; false once a stop is asked for.
    const auto goesOn = [&] {
        stopped_ = !check.work();
        return !stopped_;
    };
    std::size_t size = 0;
    // Keys of three- and four-byte codes are no CIDs.
    for (const auto& [key, text] : table) {
        if (!goesOn()) {
            return;
        }
        if (!text.empty() && key <= 0xFFFF) {
            size = std::max<std::size_t>(size, std::size_t{key} + 1);
        }
    }
    ownUnits_.assign(size, 0);
    for (const auto& [key, text] : table) {
        if (!goesOn()) {
            // The spans and the entry count have not been set yet, so dropping the vectors leaves
            // an empty table.
            ownUnits_ = {};
            ownSeveral_ = {};
            ownPool_ = {};
            return;
        }
        if (text.empty() || key > 0xFFFF) {
            continue;
        }
        // A lone U+FFFF equals the marker, so it has to go to the pool as well.
        if (text.size() == 1 && text[0] != kSeveralUnits) {
            ownUnits_[key] = text[0];
            continue;
        }
        ownUnits_[key] = kSeveralUnits;
        // The offset is the pool's size before this text is added: texts of 2 and 3 units get
        // offsets 0 and 2.
        ownSeveral_.push_back({static_cast<std::uint16_t>(key),
                               static_cast<std::uint32_t>(ownPool_.size()),
                               static_cast<std::uint32_t>(text.size())});
        ownPool_.insert(ownPool_.end(), text.begin(), text.end());
    }
    // text() finds these by binary search, which needs them in key order.
    std::sort(ownSeveral_.begin(), ownSeveral_.end(),
              [](const Several& a, const Several& b) { return a.key < b.key; });
    // The spans are set only now that the vectors have stopped growing, as growth could move their
    // storage.
    units_ = ownUnits_;
    several_ = ownSeveral_;
    pool_ = ownPool_;
    entries_ = table.size();
}

std::u16string_view PDFCidTextTable::text(std::uint16_t key) const {
    if (key >= units_.size() || units_[key] == 0) {
        return {};
    }
    if (units_[key] != kSeveralUnits) {
        return {&units_[key], 1};
    }
    const auto it = std::lower_bound(several_.begin(), several_.end(), key,
                                     [](const Several& s, std::uint16_t k) { return s.key < k; });
    // Subtracting after the offset test cannot wrap: in a pool of 10, offset 8 with length 3
    // exceeds the 2 units left and gives no text.
    if (it == several_.end() || it->key != key || it->offset > pool_.size() ||
        it->length > pool_.size() - it->offset) {
        return {};
    }
    return {pool_.data() + it->offset, it->length};
}

}  // namespace qm
