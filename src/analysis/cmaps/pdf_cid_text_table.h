// Key → text of a CID-keyed table (a composite font's ToUnicode, a bundled UCS-2 CMap, or the
// characters of a font program), dense by key: a key of one unit holds it in place, texts of
// several units lie in a pool beside. A text of the one unit 0 reads as none (it decodes to no
// character either way). The data is either the table's own or compiled into the
// program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/cmaps/pdf_cmap_parser.h"

namespace qm {

class PDFCidTextTable {
  public:
    // A key whose text has several units (or is this noncharacter itself) and lies in the pool.
    static constexpr char16_t kSeveralUnits = 0xFFFF;

    // Where the text of a kSeveralUnits key lies in the pool.
    struct Several {
        std::uint16_t key = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    // A table over data that outlives it: `units` dense by key (0: no text), `several` sorted
    // by key, `entries` the number of keys the table lists (with or without text).
    PDFCidTextTable(std::span<const char16_t> units, std::span<const Several> several,
                    std::span<const char16_t> pool, std::size_t entries);
    // A table holding the texts of `table`. Once `stop` (may be null) is set, which it looks at
    // every few thousand entries, it gives up and is left empty and stopped().
    explicit PDFCidTextTable(const PDFCmapTable& table, const std::atomic<bool>* stop = nullptr);

    PDFCidTextTable(const PDFCidTextTable&) = delete;
    PDFCidTextTable& operator=(const PDFCidTextTable&) = delete;

    // The whole text of a key; empty when it has none.
    std::u16string_view text(std::uint16_t key) const;
    // The first unit of a key's text; 0 when it has none.
    char16_t firstUnit(std::uint16_t key) const {
        if (key >= units_.size()) {
            return 0;
        }
        const char16_t unit = units_[key];
        return unit == kSeveralUnits ? text(key)[0] : unit;
    }
    // Whether the key's text lies in the pool (several units, or the noncharacter U+FFFF).
    bool isSeveral(std::uint16_t key) const {
        return key < units_.size() && units_[key] == kSeveralUnits;
    }
    // The keys the table lists.
    std::size_t size() const { return entries_; }
    bool empty() const { return entries_ == 0; }
    // Whether a stop cut the making short (the table then holds nothing).
    bool stopped() const { return stopped_; }

  private:
    std::vector<char16_t> ownUnits_;
    std::vector<Several> ownSeveral_;
    std::vector<char16_t> ownPool_;
    std::span<const char16_t> units_;
    std::span<const Several> several_;
    std::span<const char16_t> pool_;
    std::size_t entries_ = 0;
    bool stopped_ = false;
};

}  // namespace qm
