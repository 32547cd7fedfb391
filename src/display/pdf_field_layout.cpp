/*
 * Computes where pages lie in two modes that share one set of records. The constructor copies
 * boxes and rotations from the page table and leaves every centre unset. In paged mode,
 * set_current_page copies one or two records into the slots, then layout_spread places those
 * copies and sets field_size. In continuous mode, layout_continuous writes centres into `pages`
 * itself, and page_index_at relies on them. Both layouts overwrite field_size, so it belongs to
 * whichever ran last, and neither runs by itself when a setting such as two_page or gap changes.
 */
#include "display/pdf_field_layout.h"

#include <algorithm>

namespace pdf {

// The table supplies only geometry, so a layout function has to run before any centre is
// meaningful.
pdf_field_layout::pdf_field_layout(const qm::PageTable& table, page_box box) {
    pages.reserve(table.count());
    for (std::size_t i = 0; i < table.count(); ++i) {
        const qm::PageGeometry& geometry = *table.at(i);
        pdf_page_info page;
        page.box = box == page_box::crop ? geometry.cropBox : geometry.mediaBox;
        page.index = i;
        page.rotation = quarter_turns_from_degrees(geometry.rotation);
        pages.push_back(page);
    }
}

// `index` is used as given, not moved to the start of its spread. Without a cover, index 1 shows
// page 1 alone, because has_partner(1) is false; spread_start(1) gives the 0 that brings up both
// pages.
void pdf_field_layout::set_current_page(std::size_t index) {
    if (index >= pages.size()) {
        first = pdf_page_info{};
        has_second = false;
        return;
    }
    first = pages[index];
    if (two_page) {
        // Without a partner, `second` keeps its earlier record, so has_second must be tested
        // before that slot is used.
        has_second = has_partner(index);
        if (has_second) {
            second = pages[index + 1];
        }
    } else {
        has_second = false;
    }
}

// Works on the slots only and leaves `pages` alone. Unlike the continuous layouts it adds no
// margin around the spread.
void pdf_field_layout::layout_spread() {
    const qm::SizeD s1 = displayed_size(first);
    if (!two_page || !has_second) {
        field_size = s1;
        first.center = {s1.width * 0.5, s1.height * 0.5};
        return;
    }
    const qm::SizeD s2 = displayed_size(second);
    // Both pages are centred on half the greater height, so a shorter page sits midway beside a
    // taller one.
    const double h = std::max(s1.height, s2.height);
    field_size = {s1.width + s2.width + gap, h};
    if (left_to_right()) {
        first.center = {s1.width * 0.5, h * 0.5};
        second.center = {s1.width + gap + s2.width * 0.5, h * 0.5};
    } else {
        second.center = {s2.width * 0.5, h * 0.5};
        first.center = {s2.width + gap + s1.width * 0.5, h * 0.5};
    }
}

void pdf_field_layout::layout_continuous() {
    const std::size_t n = pages.size();
    // A cover followed by one page makes two single rows, which is the same as a column.
    if (!two_page || n <= 1 || (has_cover && n == 2)) {
        layout_column();
    } else {
        layout_rows(has_cover);
    }
}

void pdf_field_layout::layout_column() {
    double width = 0;
    // The margin goes above the first page and below each page. Two pages 100 high with a margin
    // of 16 give 16 + 116 + 116 = 248, with centres at 66 and 182.
    double height = margin;
    for (const pdf_page_info& page : pages) {
        const qm::SizeD s = displayed_size(page);
        width = std::max(width, s.width);
        height += s.height + margin;
    }
    field_size = {width, height};
    double y = margin;
    // Needs the final width from the first pass, since each page is centred across the widest one.
    for (pdf_page_info& page : pages) {
        const double h = displayed_size(page).height;
        page.center = {width * 0.5, y + h * 0.5};
        y += h + margin;
    }
}

void pdf_field_layout::layout_rows(bool cover) {
    // Rows of one or two pages, in order; the cover (page 0) and a lone last page sit alone.
    struct row {
        std::size_t a;
        bool pair;
        double width;
        double height;
    };
    const std::size_t n = pages.size();
    std::vector<row> rows;
    rows.reserve(n / 2 + 2);
    std::size_t next = 0;
    // Reads pages[0], so the document must not be empty; layout_continuous sends such documents to
    // layout_column.
    if (cover) {
        const qm::SizeD s = displayed_size(pages[0]);
        rows.push_back({0, false, s.width, s.height});
        next = 1;
    }
    for (; next < n; next += 2) {
        const qm::SizeD sa = displayed_size(pages[next]);
        if (next + 1 < n) {
            const qm::SizeD sb = displayed_size(pages[next + 1]);
            rows.push_back({next, true, sa.width + sb.width + gap, std::max(sa.height, sb.height)});
        } else {
            rows.push_back({next, false, sa.width, sa.height});
        }
    }

    double width = 0;
    double height = margin;
    for (const row& r : rows) {
        width = std::max(width, r.width);
        height += r.height + margin;
    }
    field_size = {width, height};

    const double c = width * 0.5;
    double y = margin;
    for (const row& r : rows) {
        const double mid = y + r.height * 0.5;
        if (!r.pair) {
            pages[r.a].center = {c, mid};
        } else {
            pdf_page_info& left = left_to_right() ? pages[r.a] : pages[r.a + 1];
            pdf_page_info& right = left_to_right() ? pages[r.a + 1] : pages[r.a];
            // The middle of the gap lies on the field's centre line, so the inner edges of pairs
            // line up from row to row even when page widths differ.
            left.center = {c - gap * 0.5 - displayed_size(left).width * 0.5, mid};
            right.center = {c + gap * 0.5 + displayed_size(right).width * 0.5, mid};
        }
        y += r.height + margin;
    }
}

bool pdf_field_layout::has_partner(std::size_t index) const {
    const std::size_t n = pages.size();
    if (!two_page || index >= n || index + 1 >= n) {
        return false;
    }
    // With a cover the pairs are 1-2, 3-4 and so on, starting at odd indexes; without one they are
    // 0-1, 2-3, starting at even indexes.
    return has_cover ? index % 2 == 1 : index % 2 == 0;
}

bool pdf_field_layout::is_last_page(std::size_t index) const {
    const std::size_t n = pages.size();
    // Returning here also keeps the unsigned n - 1 and n - 2 below from wrapping.
    if (n == 0) {
        return true;
    }
    if (!two_page) {
        return index >= n - 1;
    }
    if (has_cover && n == 2) {
        return index >= 1;
    }
    // Expects the start of a spread. For five pages without a cover the starts are 0, 2 and 4: 2
    // is below n - 2 = 3, so another spread follows, while 4 is the last.
    return n <= 2 || index >= n - 2;
}

// With a cover, 2 gives 1 and 0 stays 0; without one, 3 gives 2. This parity must agree with
// has_partner and layout_rows.
std::size_t pdf_field_layout::spread_start(std::size_t index) const {
    if (!two_page) {
        return index;
    }
    if (has_cover) {
        return index % 2 == 0 && index != 0 ? index - 1 : index;
    }
    return index % 2 == 1 ? index - 1 : index;
}

std::size_t pdf_field_layout::page_index_at(double y, double scale) const {
    // The top of a page's row: within a row of two pages of different heights the shorter
    // page starts lower, so the search keys on the row, whose tops grow with the index.
    const auto row_top = [&](const pdf_page_info& page) {
        const std::size_t start = spread_start(page.index);
        double top = frame_at_scale(pages[start], scale).minY();
        if (has_partner(start)) {
            top = std::min(top, frame_at_scale(pages[start + 1], scale).minY());
        }
        return top;
    };
    // A binary search, valid because both pages of a row yield the same top and rows run
    // downwards. With tops at 16 and 132, y = 50 gives page 1, and y = 132 gives the page count
    // because a top equal to y does not count as below it.
    const auto it =
        std::partition_point(pages.begin(), pages.end(),
                             [&](const pdf_page_info& page) { return !(row_top(page) > y); });
    return it == pages.end() ? pages.size() : it->index;
}

void pdf_field_layout::apply_to_slot(bool first_slot, const page_action& action) const {
    action(first_slot ? first : second);
}

}  // namespace pdf
