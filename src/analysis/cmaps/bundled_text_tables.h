// The bundled UCS-2 CMaps ("<Registry>-<Ordering>-UCS2"), compiled into the program when it is
// built: each one's keys and texts as a PDFCidTextTable reads them, so that no text is parsed
// at run time.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "analysis/cmaps/pdf_cid_text_table.h"

namespace qm {

struct BundledTextTableData {
    // "<Registry>-<Ordering>".
    std::string_view name;
    std::span<const char16_t> units;
    std::span<const PDFCidTextTable::Several> several;
    std::span<const char16_t> pool;
    std::size_t entries = 0;
};

// Every compiled table (generated at build time).
std::span<const BundledTextTableData> bundledTextTableData();

// The compiled table of a character collection, made once per process; null when none is
// bundled under that name.
std::shared_ptr<const PDFCidTextTable> bundledTextTable(std::string_view registry,
                                                        std::string_view ordering);

}  // namespace qm
