/*
 * Keeps shared font data in a map behind one mutex; insert takes the font's share before locking,
 * so the lock covers only the map.
 */
#include "analysis/pdf_run_fonts.h"

std::optional<qm::PDFFontInfo::Shared> PDFRunFonts::find(QPDFObjGen id) const {
    const std::lock_guard lock(mutex_);
    if (const auto it = fonts_.find(id); it != fonts_.end()) {
        return it->second;
    }
    return std::nullopt;
}

void PDFRunFonts::insert(QPDFObjGen id, const qm::PDFFontInfo& font) {
    qm::PDFFontInfo::Shared shared = font.shared();
    const std::lock_guard lock(mutex_);
    fonts_.try_emplace(id, std::move(shared));
}
