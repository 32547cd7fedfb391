/*
 * Keeps one font per share, keyed by the share's identity, and updates the system-font flag
 * whenever a new font comes in.
 */
#include "analysis/content/pdf_font_instances.h"

std::shared_ptr<qm::PDFFontInfo> PDFFontInstances::font(const qm::PDFFontInfo::Shared& shared) {
    if (const auto it = fonts_.find(shared.identity()); it != fonts_.end()) {
        return it->second;
    }
    auto made = std::make_shared<qm::PDFFontInfo>(shared);
    note(*made);
    fonts_.emplace(shared.identity(), made);
    return made;
}

void PDFFontInstances::adopt(const std::shared_ptr<qm::PDFFontInfo>& font) {
    // A share that already has a font keeps it; the newcomer is then neither stored nor noted.
    if (font && fonts_.try_emplace(font->shared().identity(), font).second) {
        note(*font);
    }
}

void PDFFontInstances::note(const qm::PDFFontInfo& font) {
    const qm::PDFGlyphInfo* glyphs = font.glyphInfo();
    mayUseSystemFont_ =
        mayUseSystemFont_ || (glyphs != nullptr && glyphs->mayUseSharedSystemFont());
}
