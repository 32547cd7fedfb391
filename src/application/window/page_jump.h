// Reading a typed page number and deciding the page it goes to, for the toolbar's page-number
// field and the page-jump sheet, and what the field shows.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace qm {

// The decimal integer at the start of `text` after leading white space, with an optional sign
// ("12abc" → 12, " 7" → 7); 0 when the text does not start with one. Values beyond the int
// range saturate at its limits.
int leadingIntValue(QStringView text);

// The page-jump sheet: the 0-based page for a typed 1-based number; none outside 1 to
// `pageCount`.
std::optional<long long> sheetPageIndex(long long number, std::uint64_t pageCount);

// The toolbar field: a number above `pageCount` goes to the last page; none below 1.
std::optional<long long> toolbarPageIndex(long long number, std::uint64_t pageCount);

// The toolbar field's text: the 1-based page shown; nothing for a document without pages.
QString pageFieldText(std::uint64_t shownPage, std::uint64_t pageCount);

}  // namespace qm
