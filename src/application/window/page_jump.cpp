/*
 * Turns typed text into a number and the number into a 0-based page index, keeping parsing apart
 * from the two range policies. Text without a leading number parses as 0, which both policies
 * reject.
 */
#include "application/window/page_jump.h"

#include <algorithm>
#include <limits>

namespace qm {

int leadingIntValue(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace()) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    // Gathered as a magnitude one past int's largest value, enough to hold its smallest.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        magnitude = magnitude * 10 + (text[at].unicode() - u'0');
        // Clamping after each digit keeps the next multiplication by ten within long long, however
        // many digits follow.
        if (magnitude > kLimit) {
            magnitude = kLimit;
        }
    }
    if (negative) {
        return static_cast<int>(-magnitude);
    }
    return static_cast<int>(std::min<long long>(magnitude, std::numeric_limits<int>::max()));
}

std::optional<long long> sheetPageIndex(long long number, std::uint64_t pageCount) {
    // The test for values below 1 comes first, because a negative number cast to unsigned would
    // become huge.
    if (number < 1 || static_cast<std::uint64_t>(number) > pageCount) {
        return std::nullopt;
    }
    return number - 1;
}

std::optional<long long> toolbarPageIndex(long long number, std::uint64_t pageCount) {
    if (number < 1 || pageCount == 0) {
        return std::nullopt;
    }
    // With 10 pages, 12 gives index 9.
    if (static_cast<std::uint64_t>(number) > pageCount) {
        return static_cast<long long>(pageCount) - 1;
    }
    return number - 1;
}

QString pageFieldText(std::uint64_t shownPage, std::uint64_t pageCount) {
    return pageCount == 0 ? QString() : QString::number(shownPage);
}

}  // namespace qm
