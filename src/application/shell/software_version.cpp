/*
 * Turns dotted text into a list of numbers and orders two such lists. parse() rejects the whole
 * text if one piece is malformed, so compare() meets only well-formed parts.
 */
#include "application/shell/software_version.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace qm {

namespace {

constexpr qsizetype kMaxParts = 16;

}  // namespace

std::optional<SoftwareVersion> SoftwareVersion::parse(const QString& text) {
    const QStringList pieces = text.trimmed().split('.');
    if (pieces.isEmpty() || pieces.size() > kMaxParts) {
        return std::nullopt;
    }
    SoftwareVersion version;
    for (const QString& piece : pieces) {
        // Empty text, an outer dot or two dots in a row give an empty piece. isDigit() also
        // accepts digits of other scripts, hence the bound at '9'.
        if (piece.isEmpty() || !piece.front().isDigit() || piece.front().unicode() > '9') {
            return std::nullopt;
        }
        unsigned long long value = 0;
        for (const QChar c : piece) {
            if (c.unicode() < '0' || c.unicode() > '9') {
                break;
            }
            const unsigned long long digit = c.unicode() - '0';
            const unsigned long long max = std::numeric_limits<unsigned long long>::max();
            // Sticks at the largest value instead of wrapping round.
            value = value > (max - digit) / 10 ? max : value * 10 + digit;
        }
        version.parts_.push_back(value);
    }
    return version;
}

int SoftwareVersion::compare(const SoftwareVersion& other) const {
    const std::size_t count = std::max(parts_.size(), other.parts_.size());
    for (std::size_t i = 0; i < count; ++i) {
        // "1.10" against "1.7.0" is settled at the second part, 10 over 7.
        const unsigned long long a = i < parts_.size() ? parts_[i] : 0;
        const unsigned long long b = i < other.parts_.size() ? other.parts_[i] : 0;
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace qm
