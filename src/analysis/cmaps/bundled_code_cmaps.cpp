/*
 * Turns compiled CMap data into shared PDFCodeCMap objects, looked up by exact name. Data without
 * a base is used directly; otherwise the entries along its chain of bases are gathered first. The
 * result is kept in a slot with the same index as its data, so later callers share one object and
 * threads racing for the first use wait for a single build.
 */
#include "analysis/cmaps/bundled_code_cmaps.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace qm {

namespace {

// The pointer leads into the array behind bundledCodeCMapData(); bundledCodeCMap subtracts that
// array's start from it to get the slot index.
const BundledCodeCMapData* findData(std::string_view name) {
    const auto all = bundledCodeCMapData();
    const auto it = std::find_if(
        all.begin(), all.end(), [&](const BundledCodeCMapData& data) { return data.name == name; });
    return it == all.end() ? nullptr : &*it;
}

// The entries of a CMap and of the bases it names, the bases' first, as reading its text with
// its usecmap would give them.
struct Gathered {
    std::vector<PDFCodeCMap::Range> codespace;
    std::vector<PDFCodeCMap::CidRange> cidRanges;
    std::vector<PDFCodeCMap::SingleCid> singles;

    void add(const BundledCodeCMapData& data, int depth) {
        // The depth limit ends the recursion even if bases name each other in a circle. A base
        // that is not found is passed over, and the CMap's own entries are still added.
        if (!data.base.empty() && depth < PDFCodeCMap::kMaxUseDepth) {
            if (const BundledCodeCMapData* base = findData(data.base)) {
                add(*base, depth + 1);
            }
        }
        codespace.insert(codespace.end(), data.entries.codespace.begin(),
                         data.entries.codespace.end());
        cidRanges.insert(cidRanges.end(), data.entries.cidRanges.begin(),
                         data.entries.cidRanges.end());
        singles.insert(singles.end(), data.entries.singles.begin(), data.entries.singles.end());
    }
};

std::shared_ptr<const PDFCodeCMap> make(const BundledCodeCMapData& data) {
    if (data.base.empty()) {
        return PDFCodeCMap::fromEntries(data.entries);
    }
    Gathered gathered;
    gathered.add(data, 0);
    // The writing direction comes from the named CMap itself; that of its bases is ignored.
    return PDFCodeCMap::fromEntries(
        {gathered.codespace, gathered.cidRanges, gathered.singles, data.entries.vertical});
}

}  // namespace

std::shared_ptr<const PDFCodeCMap> bundledCodeCMap(std::string_view name) {
    struct Slot {
        std::once_flag once;
        std::shared_ptr<const PDFCodeCMap> cmap;
    };
    const auto all = bundledCodeCMapData();
    // Each CMap is made at its first use only: a document needs one or two of them.
    static std::vector<Slot> slots(all.size());
    const BundledCodeCMapData* data = findData(name);
    if (data == nullptr) {
        return nullptr;
    }
    Slot& slot = slots[static_cast<std::size_t>(data - all.data())];
    // If make throws, the flag stays unset and the next caller tries again.
    std::call_once(slot.once, [&] { slot.cmap = make(*data); });
    return slot.cmap;
}

std::string_view bundledCodeCMapOrdering(std::string_view name) {
    const BundledCodeCMapData* data = findData(name);
    return data != nullptr ? data->ordering : std::string_view();
}

}  // namespace qm
