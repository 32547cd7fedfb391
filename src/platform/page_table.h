// The boxes and rotation of every page, read once when a document is opened. Immutable, so it
// may be shared between threads.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/geometry.h"

namespace qm {

struct PageGeometry {
    RectD mediaBox;    // PDF default user space, standardised
    RectD cropBox;     // inside the media box
    int rotation = 0;  // 0, 90, 180 or 270, clockwise
    RectD trimBox;     // the finished page: TrimBox, else the crop box; inside the media box
};

class PageTable {
  public:
    PageTable() = default;
    explicit PageTable(std::vector<PageGeometry> pages) : pages_(std::move(pages)) {}

    std::size_t count() const { return pages_.size(); }
    // 0-based index; null when out of range.
    const PageGeometry* at(std::size_t index) const {
        return index < pages_.size() ? &pages_[index] : nullptr;
    }
    const std::vector<PageGeometry>& pages() const { return pages_; }

  private:
    std::vector<PageGeometry> pages_;
};

}  // namespace qm
