#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputDevice>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "application/document/quill_document_controller.h"
#include "application/isolated_settings.h"
#include "application/leak_check_pause.h"
#include "application/recording_alert_presenter.h"
#include "application/shell/main_menu.h"
#include "application/shell/quillmark_application_delegate.h"
#include "support/qt_application.h"

namespace {

using qm::test::LeakCheckPause;

QAction* actionNamed(QMainWindow& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

class MenuGatingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings_.emplace();
        controller_.setFileChooser([this]() -> std::optional<std::string> {
            ++dialogs_;
            return std::nullopt;
        });
        qm::installMainMenu(window_, {controller_, [this] { ++quits_; }}, false);
        {
            // The shared application outlives Qt's font caches at exit, so the fonts that
            // showing the menus loads would be reported as leaked.
            [[maybe_unused]] const LeakCheckPause pause;
            window_.show();
            QApplication::setActiveWindow(&window_);
        }
        // Active without running the event loop: nothing gets painted.
        ASSERT_EQ(QApplication::activeWindow(), &window_);
    }

    void TearDown() override {
        window_.close();
        // Input events make default input devices as children of the shared application, which
        // outlives Qt's device registry at exit; they go now and are made again when needed.
        for (QInputDevice* device :
             application_.findChildren<QInputDevice*>(Qt::FindDirectChildrenOnly)) {
            std::unique_ptr<QInputDevice> owned(device);
        }
    }

    QApplication& application_ = qm::test::ensureApplication();
    std::optional<qm::test::IsolatedSettings> settings_;
    qm::test::RecordingAlertPresenter alerts_;
    QuillDocumentController controller_{alerts_};
    QMainWindow window_;
    int dialogs_ = 0;
    int quits_ = 0;
};

TEST_F(MenuGatingTest, OpenAndOpenRecentWaitForInitialisation) {
    QAction* const open = actionNamed(window_, "openDocument");
    QAction* const recent = actionNamed(window_, "openRecent");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(recent->isEnabled());

    // Neither the shortcut, nor the action, nor a direct call opens anything yet.
    QTest::keyClick(&window_, Qt::Key_O, Qt::ControlModifier);
    open->trigger();
    controller_.openDocument();
    EXPECT_EQ(dialogs_, 0);

    controller_.setInitialized(true);
    EXPECT_TRUE(open->isEnabled());
    EXPECT_TRUE(recent->isEnabled());
    QTest::keyClick(&window_, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs_, 1);
}

TEST_F(MenuGatingTest, WindowsMadeAfterInitialisationStartEnabled) {
    controller_.setInitialized(true);
    QMainWindow later;
    qm::installMainMenu(later, {controller_, {}}, true);
    EXPECT_TRUE(actionNamed(later, "openDocument")->isEnabled());
    EXPECT_TRUE(actionNamed(later, "performClose")->isEnabled());
    // The start window has nothing to close; quitting is always possible.
    EXPECT_FALSE(actionNamed(window_, "performClose")->isEnabled());
    QAction* const quit = actionNamed(window_, "terminate");
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(quit->isEnabled());
    quit->trigger();
    EXPECT_EQ(quits_, 1);
}

TEST_F(MenuGatingTest, PreferencesWaitForStartUpAboutAndPrintDoNot) {
    QuillmarkApplicationDelegate delegate({});
    int abouts = 0;
    int preferences = 0;
    const qm::MainMenuTargets targets{
        .documents = controller_,
        .quit = {},
        .showAboutWindow = [&abouts] { ++abouts; },
        .showPreferenceWindow = [&preferences] { ++preferences; },
        .validatePreferencesItem =
            [&delegate](QAction* item) {
                delegate.addValidatedAction(
                    item, QuillmarkApplicationDelegate::Command::ShowPreferenceWindow);
            },
    };
    QMainWindow start;
    QMainWindow document;
    qm::installMainMenu(start, targets, false);
    const qm::MainMenus menus = qm::installMainMenu(document, targets, true);

    for (QMainWindow* window : {&start, &document}) {
        EXPECT_FALSE(actionNamed(*window, "showPreferenceWindow")->isEnabled());
        EXPECT_TRUE(actionNamed(*window, "showAboutWindow")->isEnabled());
    }
    // Print belongs to documents, and is always enabled there.
    EXPECT_FALSE(actionNamed(start, "printDocument")->isEnabled());
    EXPECT_TRUE(actionNamed(document, "printDocument")->isEnabled());
    EXPECT_EQ(actionNamed(document, "printDocument")->shortcut(), QKeySequence::Print);
    EXPECT_EQ(actionNamed(document, "showPreferenceWindow")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Comma));

    actionNamed(document, "showAboutWindow")->trigger();
    EXPECT_EQ(abouts, 1);

    delegate.setInitialized(true);
    for (QMainWindow* window : {&start, &document}) {
        EXPECT_TRUE(actionNamed(*window, "showPreferenceWindow")->isEnabled());
    }
    actionNamed(start, "showPreferenceWindow")->trigger();
    EXPECT_EQ(preferences, 1);

    // A window's own menus go before Help, its Edit commands above Preferences.
    QMenu* const view = qm::addWindowMenu(document, menus, QStringLiteral("View"));
    const QList<QAction*> bar = document.menuBar()->actions();
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[2], view->menuAction());
    EXPECT_EQ(bar[3], menus.help->menuAction());
    auto copy = std::make_unique<QAction>(QStringLiteral("Copy"), &document);
    qm::addWindowEditAction(menus, copy.get());
    const QList<QAction*> edit = menus.edit->actions();
    ASSERT_EQ(edit.size(), 3);
    EXPECT_EQ(edit[0], copy.release());  // owned by the window
    EXPECT_EQ(edit[2], actionNamed(document, "showPreferenceWindow"));
}

}  // namespace
