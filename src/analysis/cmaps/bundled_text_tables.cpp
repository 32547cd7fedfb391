/*
 * Finds the compiled text table for a registry and ordering. The tables are built together on the
 * first call and kept in the order of their data, so the index of a matching name also selects its
 * table.
 */
#include "analysis/cmaps/bundled_text_tables.h"

#include <string>
#include <vector>

namespace qm {

std::shared_ptr<const PDFCidTextTable> bundledTextTable(std::string_view registry,
                                                        std::string_view ordering) {
    // One table per compiled collection over the program's own data, made at first use.
    static const std::vector<std::shared_ptr<const PDFCidTextTable>> tables = [] {
        std::vector<std::shared_ptr<const PDFCidTextTable>> made;
        for (const BundledTextTableData& data : bundledTextTableData()) {
            made.push_back(std::make_shared<const PDFCidTextTable>(data.units, data.several,
                                                                   data.pool, data.entries));
        }
        return made;
    }();
    const auto all = bundledTextTableData();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string_view name = all[i].name;
        // Compares without building a joined string. "Adobe" and "Japan1" need a name of 5 + 1 + 6
        // = 12 characters; testing the length first keeps the index in range and the two parts
        // from overlapping.
        if (name.size() == registry.size() + 1 + ordering.size() && name.starts_with(registry) &&
            name[registry.size()] == '-' && name.ends_with(ordering)) {
            return tables[i];
        }
    }
    return nullptr;
}

}  // namespace qm
