/*
 * Turns raw numbers into the short texts a reader sees. Byte counts and dates go through ICU, so
 * digit grouping and date order follow the locale, while page sizes and versions look the same in
 * every locale. The functions share no state and report trouble through their result: a byte count
 * falls back to ungrouped digits, a date or version becomes an empty text.
 */
#include "application/inspector/inspector_formats.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <charconv>
#include <memory>

namespace qm {

namespace {

icu::Locale localeNamed(const std::string& name) {
    return name.empty() ? icu::Locale::getDefault() : icu::Locale(name.c_str());
}

// Both types hold UTF-16, so the code units are copied without conversion, and the explicit length
// makes a terminator unnecessary.
QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The byte count with the locale's digit grouping in threes.
QString groupedCount(std::uint64_t bytes, const std::string& locale) {
    const std::string digits = std::to_string(bytes);
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(localeNamed(locale), status);
    icu::DecimalFormat format(icu::UnicodeString(u"#,##0"), symbols, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status)) {
        // The count goes in as decimal text because ICU's integer overload is signed 64-bit and
        // cannot hold the upper half of std::uint64_t.
        format.format(icu::StringPiece(digits.data(), static_cast<std::int32_t>(digits.size())),
                      text, nullptr, status);
    }
    return U_SUCCESS(status) ? toQString(text) : QString::fromStdString(digits);
}

}  // namespace

QString sizeDescription(std::uint64_t bytes, const QString& unit, const std::string& locale) {
    QString count = groupedCount(bytes, locale) + QLatin1Char(' ') + unit;
    // In single precision throughout.
    constexpr float kPerKilo = 0.0009765625F;
    const float kilo = static_cast<float>(bytes) * kPerKilo;
    if (kilo < 1.0F) {
        return count;
    }
    const auto scaled = [&count](float value, const char* unitName) {
        return QString::asprintf("%.1f ", static_cast<double>(value)) +
               QString::fromLatin1(unitName) + QStringLiteral(" (") + count + QLatin1Char(')');
    };
    // For 1,572,864 bytes kilo is 1536, and 1536 / 1024 = 1.5 fails this test, so the next branch
    // gives "1.5 MB".
    if (kilo * kPerKilo < 1.0F) {
        return scaled(kilo, "KB");
    }
    if (kilo * kPerKilo * kPerKilo < 1.0F) {
        return scaled(kilo / 1024.0F, "MB");
    }
    return scaled(kilo / 1024.0F / 1024.0F, "GB");
}

QString dateDescription(std::chrono::sys_seconds moment, const std::string& locale,
                        const std::string& timeZone) {
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, localeNamed(locale)));
    if (!format) {
        return {};
    }
    if (!timeZone.empty()) {
        // The format takes ownership of the zone. ICU answers an unknown name with a zone that
        // behaves as GMT, not with null.
        format->adoptTimeZone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    }
    // UDate is a double counting milliseconds since 1970, hence the factor 1000.
    const auto milliseconds = static_cast<UDate>(moment.time_since_epoch().count()) * 1000.0;
    icu::UnicodeString text;
    format->format(milliseconds, text);
    return toQString(text);
}

QString pageSizeDescription(SizeD points) {
    const auto centimetres = [](double length) {
        // 72 points make an inch of 2.54 cm: 595.28 points give "21.00".
        return QString::asprintf("%.2f", length / 72.0 * 2.54);
    };
    return centimetres(points.width) + QStringLiteral(" \u00D7 ") + centimetres(points.height) +
           QStringLiteral(" cm");
}

QString versionDescription(const std::string& version) {
    const char* const end = version.data() + version.size();
    int major = 0;
    int minor = 0;
    const auto first = std::from_chars(version.data(), end, major);
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != '.') {
        return {};
    }
    const auto second = std::from_chars(first.ptr + 1, end, minor);
    // Text after the minor number is ignored, so "1.7x" gives "1.7", while "1." has no minor
    // number and gives an empty text.
    if (second.ec != std::errc()) {
        return {};
    }
    return QString::asprintf("%d.%d", major, minor);
}

}  // namespace qm
