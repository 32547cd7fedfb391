// The fonts one thread scans with: one per font share of the prepared pages it is given, each
// with metrics of its own, since metrics hold the size in use.
#pragma once

#include <map>
#include <memory>

#include "analysis/fonts/pdf_font_info.h"

class PDFFontInstances {
  public:
    // This thread's font for `shared`, made at its first use.
    std::shared_ptr<qm::PDFFontInfo> font(const qm::PDFFontInfo::Shared& shared);
    // Takes `font`, made on this thread, as the font of its own share.
    void adopt(const std::shared_ptr<qm::PDFFontInfo>& font);
    // Whether a font made or taken so far may measure on the process's system font.
    bool mayUseSystemFont() const { return mayUseSystemFont_; }

  private:
    void note(const qm::PDFFontInfo& font);

    std::map<const void*, std::shared_ptr<qm::PDFFontInfo>> fonts_;
    bool mayUseSystemFont_ = false;
};
