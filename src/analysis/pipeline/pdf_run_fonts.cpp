/*
 * Lets one thread at a time make a given font, keeping finished fonts and open claims under one
 * mutex and waking the waiting threads whenever a claim ends.
 */
#include "analysis/pipeline/pdf_run_fonts.h"

std::optional<qm::PDFFontInfo::Shared> PDFRunFonts::findOrClaim(QPDFObjGen id, bool& claimed) {
    claimed = false;
    std::unique_lock lock(mutex_);
    // Making a font never waits for another font, so the thread waited for always finishes.
    changed_.wait(lock, [&] { return fonts_.contains(id) || !making_.contains(id); });
    if (const auto it = fonts_.find(id); it != fonts_.end()) {
        return it->second;
    }
    // After a release() several threads may wake; the first to get the mutex claims the font and
    // the others wait again.
    making_.insert(id);
    claimed = true;
    return std::nullopt;
}

void PDFRunFonts::insert(QPDFObjGen id, const qm::PDFFontInfo& font) {
    qm::PDFFontInfo::Shared shared = font.shared();
    {
        const std::lock_guard lock(mutex_);
        fonts_.try_emplace(id, std::move(shared));
        making_.erase(id);
    }
    changed_.notify_all();
}

void PDFRunFonts::release(QPDFObjGen id) {
    {
        const std::lock_guard lock(mutex_);
        making_.erase(id);
    }
    changed_.notify_all();
}
