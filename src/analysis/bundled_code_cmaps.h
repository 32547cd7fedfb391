// The bundled code → CID CMaps (resources/cmap, named as the encodings, such as "90ms-RKSJ-H"),
// compiled into the program when it is built: each one's entries with its usecmap resolved, so
// that no file is read and no text is parsed at run time.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "analysis/pdf_code_cmap.h"

namespace qm {

struct BundledCodeCMapData {
    std::string_view name;
    PDFCodeCMap::Entries entries;
};

// Every compiled CMap (generated at build time).
std::span<const BundledCodeCMapData> bundledCodeCMapData();

// The compiled CMap of that name, made once per process; null when none is bundled under it.
std::shared_ptr<const PDFCodeCMap> bundledCodeCMap(std::string_view name);

}  // namespace qm
