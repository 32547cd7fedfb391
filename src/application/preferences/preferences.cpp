/*
 * Keeps three integers in QSettings and gives them back in usable form. Each getter reads through
 * storedInteger, which answers nothing for an absent or unreadable entry, and the getter then puts
 * in its default. The ratio and the gap are clamped both when stored and when read, so an entry
 * changed outside the program still comes back within its limits. No value is cached here.
 */
#include "application/preferences/preferences.h"

#include <QSettings>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

const QString kInitialZoomKind = QStringLiteral("initial_zoom_kind");
const QString kInitialZoomRatio = QStringLiteral("initial_zoom_ratio");
const QString kGapBetweenPage = QStringLiteral("gap_between_page");

// The stored value as a 64-bit integer; nothing when absent or not an integer.
std::optional<long long> storedInteger(const QString& key) {
    const QVariant value = QSettings().value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    // Text that is no number, such as "abc", fails the conversion and so leads to the default, not
    // to 0.
    bool ok = false;
    const long long number = value.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

// Clamps in 64 bits before narrowing: 4294967301 gives the upper limit, where narrowing first
// would turn it into 5.
int clamped(long long value, int low, int high) {
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

}  // namespace

int Preferences::initialZoomKind() {
    const long long kind = storedInteger(kInitialZoomKind).value_or(kDefaultInitialZoomKind);
    // Any value but 0 means fit; one too large for an int must not wrap round to 0.
    if (kind < std::numeric_limits<int>::min() || kind > std::numeric_limits<int>::max()) {
        return kDefaultInitialZoomKind;
    }
    return static_cast<int>(kind);
}

void Preferences::setInitialZoomKind(int kind) {
    QSettings().setValue(kInitialZoomKind, kind);
}

int Preferences::initialZoomRatio() {
    return clamped(storedInteger(kInitialZoomRatio).value_or(kDefaultInitialZoomRatio),
                   kMinInitialZoomRatio, kMaxInitialZoomRatio);
}

void Preferences::setInitialZoomRatio(int ratio) {
    QSettings().setValue(kInitialZoomRatio,
                         clamped(ratio, kMinInitialZoomRatio, kMaxInitialZoomRatio));
}

int Preferences::gapBetweenPage() {
    return clamped(storedInteger(kGapBetweenPage).value_or(kDefaultGapBetweenPage),
                   kMinGapBetweenPage, kMaxGapBetweenPage);
}

void Preferences::setGapBetweenPage(int gap) {
    QSettings().setValue(kGapBetweenPage, clamped(gap, kMinGapBetweenPage, kMaxGapBetweenPage));
}
