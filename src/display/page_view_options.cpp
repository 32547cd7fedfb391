/*
 * Reads the command line strictly in one pass: the file comes first, options follow in any order,
 * and the first unusable argument rejects the whole line. Options left out keep their defaults or
 * stay empty, so the caller can tell an unset value from a given one. A repeated value option
 * keeps its last value.
 */
#include "display/page_view_options.h"

#include <cmath>

std::optional<PageViewOptions> parsePageViewOptions(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments.at(1).startsWith(QStringLiteral("--"))) {
        return std::nullopt;
    }
    PageViewOptions options;
    options.file = arguments.at(1).toStdString();
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // An option that needs a value but ends the line matches no branch and is refused as
        // unknown.
        const bool hasValue = i + 1 < arguments.size();
        bool ok = false;
        if (a == QStringLiteral("--continuous")) {
            options.continuous = true;
        } else if (a == QStringLiteral("--two-page")) {
            options.twoPage = true;
        } else if (a == QStringLiteral("--cover")) {
            options.cover = true;
        } else if (a == QStringLiteral("--r2l")) {
            options.rightToLeft = true;
        } else if (a == QStringLiteral("--fit")) {
            options.fit = true;
        } else if (a == QStringLiteral("--page") && hasValue) {
            // The value is consumed even when it looks like an option, and then fails as a number.
            // The upper bound is not checked because the page count is unknown here.
            const long long page = arguments.at(++i).toLongLong(&ok);
            if (!ok || page < 0) {
                return std::nullopt;
            }
            options.page = page;
        } else if (a == QStringLiteral("--zoom") && hasValue) {
            const double zoom = arguments.at(++i).toDouble(&ok);
            if (!ok || !std::isfinite(zoom) || zoom <= 0) {
                return std::nullopt;
            }
            options.zoom = zoom;
        } else if (a == QStringLiteral("--gap") && hasValue) {
            const double gap = arguments.at(++i).toDouble(&ok);
            if (!ok || !std::isfinite(gap) || gap < 0) {
                return std::nullopt;
            }
            options.gap = gap;
        } else {
            return std::nullopt;
        }
    }
    return options;
}
