/*
 * Checks the preference window from typed text to stored value, and the effect of a new gap on
 * open document windows. The first fixture holds one preference window over isolated settings and
 * counts calls of its callback in reflections_. An entry is parsed, clamped, stored, and written
 * back to its field; one that cannot be parsed leaves the last valid value in place. The second
 * fixture opens real document windows and lets the application delegate create the preference
 * window, which it does only after setInitialized(true).
 */
#include "application/preferences/preference_window_controller.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "application/isolated_settings.h"
#include "application/leak_check_pause.h"
#include "application/preferences/preferences.h"
#include "application/shell/quillmark_application_delegate.h"
#include "application/window/pdf_window_controller.h"
#include "display/pdf_field_layout.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"

namespace {

// QLineEdit does not emit editingFinished for setText, so the signal is raised by hand to act as
// Return or loss of focus would.
void enter(QLineEdit& field, const QString& text) {
    field.setText(text);
    Q_EMIT field.editingFinished();
}

class PreferenceWindowControllerTest : public ::testing::Test {
  protected:
    PreferenceWindowControllerTest() {
        const qm::test::LeakCheckPause pause;  // the window loads fonts
        // Lets the tests show and close the window without it appearing on screen.
        controller_.window().setAttribute(Qt::WA_DontShowOnScreen);
    }

    QApplication& app_ = qm::test::ensureApplication();
    // Must come before controller_, which reads the stored preferences while it is being built.
    // The counter is declared ahead of it too, because the callback refers to it.
    qm::test::IsolatedSettings settings_;
    int reflections_ = 0;
    PreferenceWindowController controller_{[this] { ++reflections_; }};
};

TEST_F(PreferenceWindowControllerTest, ShowsTheDefaultsWithNothingStored) {
    EXPECT_EQ(controller_.initialZoomKindMatrix().checkedId(), 1);
    EXPECT_EQ(controller_.initialZoomRatioText().text(), QStringLiteral("100"));
    // The ratio matters only for kind 0, so with kind 1 checked its field is disabled although it
    // still shows a value.
    EXPECT_FALSE(controller_.initialZoomRatioText().isEnabled());
    EXPECT_EQ(controller_.gapText().text(), QStringLiteral("5"));
    EXPECT_EQ(controller_.gap(), 5);
    EXPECT_EQ(controller_.zoomRatio(), 100);
}

TEST_F(PreferenceWindowControllerTest, ShowsWhatIsStored) {
    Preferences::setInitialZoomKind(0);
    Preferences::setInitialZoomRatio(240);
    Preferences::setGapBetweenPage(33);
    const qm::test::LeakCheckPause pause;
    // The fixture's own window was filled before these values were stored, so a second one is
    // built to read them.
    PreferenceWindowController other({});
    EXPECT_EQ(other.initialZoomKindMatrix().checkedId(), 0);
    EXPECT_TRUE(other.initialZoomRatioText().isEnabled());
    EXPECT_EQ(other.initialZoomRatioText().text(), QStringLiteral("240"));
    EXPECT_EQ(other.gapText().text(), QStringLiteral("33"));
}

// The validators keep a ratio within 5 to 600 and a gap within 0 to 100, both ends included. No
// value in gives no value out, which lets the caller tell an unreadable entry from one that was
// clamped.
TEST_F(PreferenceWindowControllerTest, ValidatorsClampAndPassNothingThrough) {
    using C = PreferenceWindowController;
    constexpr long long kHuge = std::numeric_limits<long long>::max();
    EXPECT_EQ(C::validateZoomRatio(1000), 600);
    EXPECT_EQ(C::validateZoomRatio(2), 5);
    EXPECT_EQ(C::validateZoomRatio(5), 5);
    EXPECT_EQ(C::validateZoomRatio(600), 600);
    EXPECT_EQ(C::validateZoomRatio(-kHuge), 5);
    EXPECT_EQ(C::validateZoomRatio(std::nullopt), std::nullopt);
    EXPECT_EQ(C::validateGap(150), 100);
    EXPECT_EQ(C::validateGap(-3), 0);
    EXPECT_EQ(C::validateGap(0), 0);
    EXPECT_EQ(C::validateGap(kHuge), 100);
    EXPECT_EQ(C::validateGap(std::nullopt), std::nullopt);

    struct Case {
        const char* text;
        std::optional<long long> value;
    };
    // Surrounding spaces and a sign are accepted, but trailing letters or a decimal point make the
    // whole text unreadable. Numbers too large for long long stick at its nearest limit instead of
    // failing, so the validator can still clamp them. The lowest limit is written -kHuge - 1
    // because its positive counterpart does not fit the type.
    const Case cases[] = {
        {"42", 42},
        {" 42 ", 42},
        {"-3", -3},
        {"+7", 7},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"4x", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999999999999", kHuge},
        {"-99999999999999999999", -kHuge - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(C::integerFromField(QString::fromLatin1(c.text)), c.value);
    }
}

TEST_F(PreferenceWindowControllerTest, FieldsShowAndStoreTheValidatedValue) {
    struct Case {
        const char* typed;
        // The gap cases below reuse this member for the expected gap.
        int ratio;  // shown and stored afterwards
    };
    // Each entry follows the one before: an unreadable entry keeps the last valid value.
    const Case ratios[] = {{"1000", 600},
                           {"2", 5},
                           {"250", 250},
                           {"", 250},
                           {"abc", 250},
                           {"-3", 5},
                           {"99999999999999999999", 600}};
    for (const Case& c : ratios) {
        SCOPED_TRACE(c.typed);
        enter(controller_.initialZoomRatioText(), QString::fromLatin1(c.typed));
        EXPECT_EQ(controller_.zoomRatio(), c.ratio);
        // The field is rewritten with the value in force, so "1000" turns into "600" and "abc"
        // back into "250".
        EXPECT_EQ(controller_.initialZoomRatioText().text(), QString::number(c.ratio));
        EXPECT_EQ(Preferences::initialZoomRatio(), c.ratio);
    }
    // The ratio applies to documents opened later: no window is told.
    EXPECT_EQ(reflections_, 0);

    const Case gaps[] = {{"150", 100}, {"-3", 0}, {"7", 7}, {"", 7}, {"x1", 7}};
    int reflections = 0;
    for (const Case& c : gaps) {
        SCOPED_TRACE(c.typed);
        enter(controller_.gapText(), QString::fromLatin1(c.typed));
        EXPECT_EQ(controller_.gap(), c.ratio);
        EXPECT_EQ(controller_.gapText().text(), QString::number(c.ratio));
        EXPECT_EQ(Preferences::gapBetweenPage(), c.ratio);
        // Each finished gap entry calls the callback exactly once, including "" and "x1", which
        // leave the gap at 7.
        EXPECT_EQ(reflections_, ++reflections);
    }
}

TEST_F(PreferenceWindowControllerTest, TheRatioFieldFollowsTheRadios) {
    // click() emits clicked as a user's press does; setChecked would not.
    controller_.initialZoomKindMatrix().button(0)->click();
    EXPECT_TRUE(controller_.initialZoomRatioText().isEnabled());
    EXPECT_EQ(Preferences::initialZoomKind(), 0);
    controller_.initialZoomKindMatrix().button(1)->click();
    EXPECT_FALSE(controller_.initialZoomRatioText().isEnabled());
    EXPECT_EQ(Preferences::initialZoomKind(), 1);
}

TEST_F(PreferenceWindowControllerTest, ClosingStoresWhatTheWindowShows) {
    controller_.showWindow();
    controller_.initialZoomKindMatrix().button(0)->click();
    // Typed, never entered.
    controller_.initialZoomRatioText().setText(QStringLiteral("900"));
    controller_.gapText().setText(QStringLiteral("12"));
    // The typed texts never raised editingFinished, so closing is what validates and stores them:
    // 900 becomes 600 and 12 is kept. The callback count of 1 covers the click, both texts and the
    // close together.
    controller_.window().close();
    EXPECT_EQ(Preferences::initialZoomKind(), 0);
    EXPECT_EQ(Preferences::initialZoomRatio(), 600);
    EXPECT_EQ(Preferences::gapBetweenPage(), 12);
    EXPECT_EQ(controller_.initialZoomRatioText().text(), QStringLiteral("600"));
    EXPECT_EQ(reflections_, 1);
}

class PreferencesWindowsTest : public ::testing::Test {
  protected:
    std::unique_ptr<PDFWindowController> openWindow() {
        const qm::test::LeakCheckPause pause;  // the window loads fonts
        auto controller = std::make_unique<PDFWindowController>(
            std::function<void()>{}, PDFWindowController::Environment{executor_, &center_});
        controller->window().setAttribute(Qt::WA_DontShowOnScreen);
        controller->setPDFDataProvider(qm::test::memoryProvider(qm::test::buildBlankPdf(4)));
        // Two pages side by side put the gap inside the field's width, which is what the test
        // measures.
        controller->imageFieldView()->setTwoPage(true);
        // Lays the field out now, so that its width can be read before the gap changes.
        controller->imageFieldView()->reflect();
        return controller;
    }

    QuillmarkApplicationDelegate::Environment environment() {
        // The list is built anew on every call, so windows added after the delegate was made are
        // found too. The pointers do not own anything; windows_ does, and it has to outlive the
        // delegate.
        return {.documentWindowControllers = [this] {
            std::vector<PDFWindowController*> list;
            for (const auto& window : windows_) {
                list.push_back(window.get());
            }
            return list;
        }};
    }

    QApplication& app_ = qm::test::ensureApplication();
    qm::test::IsolatedSettings settings_;
    // The center and the executor are declared before windows_ so that they are destroyed after
    // the windows that use them.
    qm::NotificationCenter center_;
    std::shared_ptr<qm::ManualExecutor> executor_ = std::make_shared<qm::ManualExecutor>();
    std::vector<std::unique_ptr<PDFWindowController>> windows_;
};

TEST_F(PreferencesWindowsTest, AGapChangeRedrawsEveryOpenWindowAtOnce) {
    windows_.push_back(openWindow());
    windows_.push_back(openWindow());
    std::vector<double> widths;
    for (const auto& window : windows_) {
        ASSERT_EQ(window->imageFieldView()->gap(), 5);
        // The width at the default gap of 5 is the baseline for the comparison below.
        widths.push_back(window->imageFieldView()->layout()->field_size.width);
    }
    QuillmarkApplicationDelegate delegate(environment());
    delegate.setInitialized(true);
    {
        const qm::test::LeakCheckPause pause;
        delegate.showPreferenceWindow();
    }
    PreferenceWindowController* const preferences = delegate.preferenceWindowController();
    ASSERT_NE(preferences, nullptr);
    // The delegate creates the window inside showPreferenceWindow, so the attribute cannot be set
    // any earlier.
    preferences->window().setAttribute(Qt::WA_DontShowOnScreen);
    enter(preferences->gapText(), QStringLiteral("150"));
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        SCOPED_TRACE(i);
        const ImageFieldView* const view = windows_[i]->imageFieldView();
        EXPECT_EQ(view->gap(), 100);
        // The spread is laid out again with the new gap, without a further call.
        EXPECT_EQ(view->pendingReflection(), 0u);
        // The typed 150 is clamped to 100, and a spread holds one gap, so the width grows by 100 -
        // 5 = 95.
        EXPECT_NEAR(view->layout()->field_size.width, widths[i] + 95, 1e-9);
    }
}

TEST_F(PreferencesWindowsTest, PreferencesWaitForStartUpAndGoAtTermination) {
    QuillmarkApplicationDelegate delegate(environment());
    // Before start-up is finished the request is dropped, not queued: no controller appears until
    // a later call asks again.
    delegate.showPreferenceWindow();
    EXPECT_EQ(delegate.preferenceWindowController(), nullptr);
    delegate.setInitialized(true);
    {
        const qm::test::LeakCheckPause pause;
        delegate.showPreferenceWindow();
    }
    PreferenceWindowController* const made = delegate.preferenceWindowController();
    ASSERT_NE(made, nullptr);
    made->window().setAttribute(Qt::WA_DontShowOnScreen);
    // A second request reuses the existing controller instead of building another.
    delegate.showPreferenceWindow();
    EXPECT_EQ(delegate.preferenceWindowController(), made);
    delegate.applicationWillTerminate();
    EXPECT_EQ(delegate.preferenceWindowController(), nullptr);
}

}  // namespace
