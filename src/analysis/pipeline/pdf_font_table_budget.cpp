#include "analysis/pipeline/pdf_font_table_budget.h"

namespace qm {

bool PDFFontTableBudget::hasRoom() const {
    const std::lock_guard lock(mutex_);
    return used_ < limit_;
}

bool PDFFontTableBudget::admit(const std::shared_ptr<const PDFCmapTable>& table) {
    if (!table) {
        return true;
    }
    const std::lock_guard lock(mutex_);
    if (admitted_.contains(table)) {
        return true;
    }
    const std::size_t bytes = tableBytes(*table);
    if (bytes > limit_ - used_) {
        // Nothing smaller comes after a refusal: one hostile table ends the tables of the run.
        used_ = limit_;
        return false;
    }
    used_ += bytes;
    admitted_.insert(table);
    return true;
}

std::size_t PDFFontTableBudget::used() const {
    const std::lock_guard lock(mutex_);
    return used_;
}

std::size_t PDFFontTableBudget::tableBytes(const PDFCmapTable& table) {
    // A node holds the key, the string and the links; the string's own buffer lies beyond its
    // inline capacity.
    constexpr std::size_t kNode = sizeof(void*) * 2 + sizeof(PDFCmapTable::value_type);
    constexpr std::size_t kInline = 15 / sizeof(char16_t);
    std::size_t bytes = table.bucket_count() * sizeof(void*);
    for (const auto& [code, text] : table) {
        bytes += kNode;
        if (text.capacity() > kInline) {
            bytes += (text.capacity() + 1) * sizeof(char16_t);
        }
    }
    return bytes;
}

}  // namespace qm
