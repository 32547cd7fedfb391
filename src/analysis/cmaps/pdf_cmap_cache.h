// Process-wide cache of parsed CMaps, keyed by the CMap bytes and the parse kind, bounded in
// entries and in memory held, bytes and tables together (the oldest entries go first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "analysis/cmaps/pdf_cmap_parser.h"

namespace qm {

class PDFCmapCache {
  public:
    static constexpr std::size_t kMaxEntries = 64;
    static constexpr std::size_t kMaxBytes = 64u << 20;

    // The cached table of equal bytes and kind, or null.
    static std::shared_ptr<const PDFCmapTable> find(std::int32_t kind, std::string_view bytes);
    // Caches `table` unless an entry of equal bytes and kind exists; answers the cached table.
    static std::shared_ptr<const PDFCmapTable> insert(std::int32_t kind, std::string_view bytes,
                                                      std::shared_ptr<const PDFCmapTable> table);
    static std::size_t entryCount();
};

}  // namespace qm
