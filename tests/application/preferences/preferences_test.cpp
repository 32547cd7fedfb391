/*
 * Checks that preferences are kept within their limits both when read and when written. The read
 * test puts raw values straight into QSettings and goes through the getters; the write test does
 * the reverse, so neither side can hide a mistake in the other. Ratios lie in 5 to 600 and gaps in
 * 0 to 100, while the zoom kind is not clamped.
 */
#include "application/preferences/preferences.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QVariant>

#include <functional>
#include <optional>

#include "application/isolated_settings.h"
#include "application/temp_directory.h"
#include "support/qt_application.h"

namespace {

class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qm::test::ensureApplication();
        settings_.emplace();
    }

    // Optional so that SetUp can create the application first and the settings after it.
    std::optional<qm::test::IsolatedSettings> settings_;
};

TEST_F(PreferencesTest, StoredValuesAreReadWithDefaultsAndLimits) {
    struct Case {
        const char* key;
        std::optional<QVariant> stored;  // nothing: absent
        std::function<int()> read;
        int expected;
    };
    // Missing or non-numeric values give the defaults 1, 100 and 5. The large numbers guard
    // against narrowing before clamping: 4294967346 is 2^32 + 50 and would pass as a ratio of 50,
    // and -4294967290 would pass as a gap of 6. Ratio and gap go to the nearest limit instead,
    // while a kind beyond 32 bits falls back to its default.
    const std::vector<Case> cases = {
        {"initial_zoom_kind", std::nullopt, Preferences::initialZoomKind, 1},
        {"initial_zoom_kind", 0, Preferences::initialZoomKind, 0},
        {"initial_zoom_kind", 7, Preferences::initialZoomKind, 7},
        // Would wrap round to 0 (zoom to ratio) as a 32-bit value.
        {"initial_zoom_kind", 4294967296LL, Preferences::initialZoomKind, 1},
        {"initial_zoom_kind", "fit", Preferences::initialZoomKind, 1},
        {"initial_zoom_ratio", std::nullopt, Preferences::initialZoomRatio, 100},
        {"initial_zoom_ratio", 250, Preferences::initialZoomRatio, 250},
        {"initial_zoom_ratio", 900, Preferences::initialZoomRatio, 600},
        {"initial_zoom_ratio", 2, Preferences::initialZoomRatio, 5},
        {"initial_zoom_ratio", -40, Preferences::initialZoomRatio, 5},
        {"initial_zoom_ratio", 4294967346LL, Preferences::initialZoomRatio, 600},
        {"initial_zoom_ratio", "abc", Preferences::initialZoomRatio, 100},
        {"gap_between_page", std::nullopt, Preferences::gapBetweenPage, 5},
        {"gap_between_page", 0, Preferences::gapBetweenPage, 0},
        {"gap_between_page", 42, Preferences::gapBetweenPage, 42},
        {"gap_between_page", 300, Preferences::gapBetweenPage, 100},
        {"gap_between_page", -3, Preferences::gapBetweenPage, 0},
        {"gap_between_page", -4294967290LL, Preferences::gapBetweenPage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " +
                     (c.stored ? c.stored->toString().toStdString() : "(absent)"));
        // Removes what the previous case stored; otherwise the cases with an absent key would read
        // it.
        QSettings().clear();
        if (c.stored) {
            QSettings().setValue(QString::fromLatin1(c.key), *c.stored);
        }
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST_F(PreferencesTest, SettersStoreWithinLimits) {
    struct Case {
        const char* key;
        std::function<void(int)> write;
        int given;
        int stored;
    };
    const std::vector<Case> cases = {
        {"initial_zoom_kind", Preferences::setInitialZoomKind, 7, 7},
        {"initial_zoom_kind", Preferences::setInitialZoomKind, 0, 0},
        {"initial_zoom_ratio", Preferences::setInitialZoomRatio, 1000, 600},
        {"initial_zoom_ratio", Preferences::setInitialZoomRatio, 2, 5},
        {"initial_zoom_ratio", Preferences::setInitialZoomRatio, 150, 150},
        {"gap_between_page", Preferences::setGapBetweenPage, 150, 100},
        {"gap_between_page", Preferences::setGapBetweenPage, -3, 0},
        {"gap_between_page", Preferences::setGapBetweenPage, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " <- " + std::to_string(c.given));
        c.write(c.given);
        bool ok = false;
        // Read raw, because the getter clamps as well and would mask an unclamped store.
        // toLongLong also returns 0 on failure, so ok is what separates a stored gap of 0 from a
        // missing or unreadable one.
        EXPECT_EQ(QSettings().value(QString::fromLatin1(c.key)).toLongLong(&ok), c.stored);
        EXPECT_TRUE(ok);
    }
}

}  // namespace
