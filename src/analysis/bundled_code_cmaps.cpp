#include "analysis/bundled_code_cmaps.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace qm {

std::shared_ptr<const PDFCodeCMap> bundledCodeCMap(std::string_view name) {
    struct Slot {
        std::once_flag once;
        std::shared_ptr<const PDFCodeCMap> cmap;
    };
    const auto all = bundledCodeCMapData();
    // Each CMap is made at its first use only: a document needs one or two of them.
    static std::vector<Slot> slots(all.size());
    const auto it = std::find_if(
        all.begin(), all.end(), [&](const BundledCodeCMapData& data) { return data.name == name; });
    if (it == all.end()) {
        return nullptr;
    }
    Slot& slot = slots[static_cast<std::size_t>(it - all.begin())];
    std::call_once(slot.once, [&] { slot.cmap = PDFCodeCMap::fromEntries(it->entries); });
    return slot.cmap;
}

}  // namespace qm
