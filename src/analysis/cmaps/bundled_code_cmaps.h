// The bundled code → CID CMaps (resources/cmap, named as the encodings, such as "90ms-RKSJ-H"),
// compiled into the program when it is built: each one's own entries and the bundled CMap it
// names by usecmap, so that no file is read and no text is parsed at run time.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "analysis/cmaps/pdf_code_cmap.h"

namespace qm {

struct BundledCodeCMapData {
    std::string_view name;
    // The CMap's own entries; those of `base` come before them.
    PDFCodeCMap::Entries entries;
    // The bundled CMap named by usecmap; empty for none.
    std::string_view base;
    // The Ordering of the character collection whose CIDs it selects ("Japan1", "GB1", ...).
    std::string_view ordering;
};

// Every compiled CMap (generated at build time).
std::span<const BundledCodeCMapData> bundledCodeCMapData();

// The compiled CMap of that name, its base's entries included, made once per process; null when
// none is bundled under it.
std::shared_ptr<const PDFCodeCMap> bundledCodeCMap(std::string_view name);

// The Ordering of the compiled CMap of that name; empty when none is bundled under it.
std::string_view bundledCodeCMapOrdering(std::string_view name);

}  // namespace qm
