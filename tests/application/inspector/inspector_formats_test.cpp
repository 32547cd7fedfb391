/*
 * Checks the functions that turn a byte count, a page size, a version and a moment into the
 * inspector's text, each against a table of inputs and exact results. Locale and time zone are
 * passed in wherever the text depends on them, so the results don't vary with the settings of the
 * machine.
 */
#include "application/inspector/inspector_formats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace std::chrono;

TEST(InspectorFormatsTest, SizeDescriptionPicksTheUnitAndGroupsTheCount) {
    struct Case {
        std::uint64_t bytes;
        const char* locale;
        const char* expected;
    };
    // Units step by 1024, and below the first step only the count is shown: 1023 stays in bytes,
    // while 1536 / 1024 gives 1.5 KB. GB is the last unit, so even the largest 64-bit count is
    // divided by 1024³ and no further.
    const Case cases[] = {
        {0, "en_US", "0 bytes"},
        {512, "en_US", "512 bytes"},
        {1023, "en_US", "1,023 bytes"},
        {1024, "en_US", "1.0 KB (1,024 bytes)"},
        {1536, "en_US", "1.5 KB (1,536 bytes)"},
        {3145728, "en_US", "3.0 MB (3,145,728 bytes)"},
        {5368709120ULL, "en_US", "5.0 GB (5,368,709,120 bytes)"},
        // The grouping is the locale's; the decimal point of the scaled size is not.
        {3145728, "de_DE", "3.0 MB (3.145.728 bytes)"},
        {1536, "fr_FR", "1.5 KB (1\u202F536 bytes)"},
        {std::numeric_limits<std::uint64_t>::max(), "en_US",
         "17179869184.0 GB (18,446,744,073,709,551,615 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " " + c.locale);
        EXPECT_EQ(qm::sizeDescription(c.bytes, QStringLiteral("bytes"), c.locale),
                  QString::fromUtf8(c.expected));
    }
}

TEST(InspectorFormatsTest, PageSizeIsShownInCentimetres) {
    struct Case {
        qm::SizeD points;
        const char* expected;
    };
    // A point is 1/72 inch and an inch 2.54 cm: 612 / 72 × 2.54 = 21.59.
    const Case cases[] = {
        {{595.28, 841.89}, "21.00 × 29.70 cm"},
        {{612, 792}, "21.59 × 27.94 cm"},
        {{841.89, 595.28}, "29.70 × 21.00 cm"},
        {{0, 0}, "0.00 × 0.00 cm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm::pageSizeDescription(c.points), QString::fromUtf8(c.expected));
    }
}

TEST(InspectorFormatsTest, VersionIsMajorDotMinor) {
    struct Case {
        const char* version;
        const char* expected;
    };
    // Both parts are read as numbers, so "01.4" loses its zero and "1.10" keeps its ten. If either
    // part is missing or no number, the text is empty.
    const Case cases[] = {
        {"1.7", "1.7"}, {"2.0", "2.0"}, {"1.10", "1.10"}, {"01.4", "1.4"},
        {"", ""},       {"1", ""},      {"x.y", ""},      {"1.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(qm::versionDescription(c.version), QString::fromLatin1(c.expected));
    }
}

TEST(InspectorFormatsTest, DatesUseTheMediumDateAndShortTimeOfTheLocaleInTheZone) {
    const sys_seconds moment = sys_days{2021y / February / 7} + 21h + 15min + 28s;
    struct Case {
        const char* locale;
        const char* zone;
        const char* expected;
    };
    // All rows show 21:15:28 UTC. Tokyo is nine hours ahead and so already on February 8, Berlin
    // one hour ahead in winter. The seconds are dropped, not rounded.
    const Case cases[] = {
        {"en_US", "UTC", "Feb 7, 2021, 9:15\u202FPM"},
        {"en_US", "Asia/Tokyo", "Feb 8, 2021, 6:15\u202FAM"},
        {"ja_JP", "Asia/Tokyo", "2021/02/08 6:15"},
        {"de_DE", "Europe/Berlin", "07.02.2021, 22:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(qm::dateDescription(moment, c.locale, c.zone), QString::fromUtf8(c.expected));
    }
}

}  // namespace
