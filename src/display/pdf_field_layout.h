// The page-layout model: where the pages of one document lie in the laid-out field, page by
// page (the current page or spread) or continuously (a column, or rows of two). Field
// coordinates are points at magnification 1, origin at the top-left corner, y down.
#pragma once

#include <cstddef>
#include <vector>

#include "display/pdf_page_info.h"
#include "platform/geometry.h"
#include "platform/page_table.h"

namespace pdf {

// Which box of a page the records take.
enum class page_box { media, crop };

struct pdf_field_layout {
    std::vector<pdf_page_info> pages;
    qm::SizeD field_size;
    // Paged mode: copies of the shown spread's records.
    pdf_page_info first;
    pdf_page_info second;
    bool has_second = false;
    double margin = 16.0;
    double gap = 0.0;
    // 0: the lower index on the left; anything else: on the right.
    int direction = 0;
    bool two_page = false;
    bool has_cover = false;

    pdf_field_layout(const qm::PageTable& table, page_box box);

    // Fills the slots for the spread that starts at page `index`; an index outside the
    // document empties them.
    void set_current_page(std::size_t index);
    // Paged geometry of the slots.
    void layout_spread();
    // Continuous geometry of every page.
    void layout_continuous();
    // The spread starting at `index` has a second page.
    bool has_partner(std::size_t index) const;
    // No spread follows the one starting at `index` (always so in an empty document).
    bool is_last_page(std::size_t index) const;
    // The first page whose row starts below `y` at `scale`; the page count when none does.
    std::size_t page_index_at(double y, double scale) const;
    // Calls `action` with `first` or `second`; an empty action throws std::bad_function_call.
    void apply_to_slot(bool first_slot, const page_action& action) const;

    // The first page of the spread (or row) holding page `index`.
    std::size_t spread_start(std::size_t index) const;

  private:
    void layout_column();
    void layout_rows(bool cover);
    bool left_to_right() const { return direction == 0; }
};

}  // namespace pdf
