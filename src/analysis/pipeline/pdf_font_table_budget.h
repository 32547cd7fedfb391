// How much memory the character tables held by fonts (ToUnicode and CMap tables) may take in
// one parse run, all its threads together. A font whose table does not fit decodes without it.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <set>

#include "analysis/cmaps/pdf_cmap_parser.h"

namespace qm {

class PDFFontTableBudget {
  public:
    static constexpr std::size_t kDefaultLimit = std::size_t{128} << 20;

    explicit PDFFontTableBudget(std::size_t limit = kDefaultLimit) : limit_(limit) {}
    PDFFontTableBudget(const PDFFontTableBudget&) = delete;
    PDFFontTableBudget& operator=(const PDFFontTableBudget&) = delete;

    // Whether a table may still be parsed: false once the budget is spent.
    bool hasRoom() const;
    // Counts `table` against the budget, once per table however many fonts hold it; false (and
    // nothing counted) when it does not fit. Safe from any thread.
    bool admit(const std::shared_ptr<const PDFCmapTable>& table);
    std::size_t used() const;

    // The memory a table holds, about: its buckets, nodes and the strings past their inline
    // capacity.
    static std::size_t tableBytes(const PDFCmapTable& table);

  private:
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::size_t used_ = 0;
    // Tables counted already; kept alive so that an address is never reused for another.
    std::set<std::shared_ptr<const PDFCmapTable>> admitted_;
};

}  // namespace qm
