/*
 * Drives the code that enables and checks a window's menu items and segments, and inspects the
 * menus it works on. A test changes the fixture's state and command set, then gets a pass either
 * at once through update() or from the event loop after setNeedsUpdate(). Both callbacks read the
 * fixture's fields when they are called, so a change shows only after the next pass. The last test
 * installs menus with its own callback and never runs a pass.
 */
#include "application/window/window_validation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <memory>
#include <set>

#include "support/qt_application.h"

namespace {

using qm::WindowAction;

class WindowValidationTest : public ::testing::Test {
  protected:
    // Comes first because Qt needs an application object before any widget is built, and the tests
    // create windows.
    QApplication& app_ = qm::test::ensureApplication();
    QObject context_;
    qm::WindowState state_;
    std::set<WindowAction> commands_;
    int passes_ = 0;
    // Declared last, so it is destroyed before the context and the fields its callbacks reach
    // through this.
    qm::WindowValidation validation_{&context_,
                                     {[this] {
                                          ++passes_;
                                          return state_;
                                      },
                                      [this](WindowAction a) { return commands_.contains(a); }}};
};

TEST_F(WindowValidationTest, ChangesInOneTurnMakeOnePass) {
    for (int i = 0; i < 5; ++i) {
        validation_.setNeedsUpdate();
    }
    // Asking for an update must not run a pass synchronously; the five requests only leave one
    // pending.
    EXPECT_EQ(passes_, 0);
    EXPECT_TRUE(validation_.needsUpdate());
    QCoreApplication::processEvents();
    EXPECT_EQ(passes_, 1);
    EXPECT_FALSE(validation_.needsUpdate());
    // A second drain of the event loop shows that no extra pass was left queued behind the first.
    QCoreApplication::processEvents();
    EXPECT_EQ(passes_, 1);

    // A finished pass must not block later ones: a new request schedules again and takes the count
    // from 1 to 2.
    validation_.setNeedsUpdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(passes_, 2);
}

TEST_F(WindowValidationTest, APassScheduledForAGoneWindowNeverRuns) {
    // Lives outside the inner scope, so the count can still be read after the context and
    // validation are gone.
    int passes = 0;
    {
        QObject context;
        qm::WindowValidation validation(&context, {[&] {
                                                       ++passes;
                                                       return qm::WindowState{};
                                                   },
                                                   {}});
        validation.setNeedsUpdate();
    }
    // Gives a pass that was still queued its chance to run; without this the zero count would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 0);
}

TEST_F(WindowValidationTest, ItemsFollowTheStateAndTheCommandsTheWindowHas) {
    QMainWindow window;
    const qm::DocumentMenus menus = qm::installDocumentMenus(*window.menuBar(), {});
    validation_.addMenus(menus);
    qm::SegmentedControl sideBarButton(1);
    validation_.bindSegment(&sideBarButton, 0, WindowAction::showHideSideBar);

    QAction* const back = menus.action(WindowAction::goBackHistory);
    QAction* const thumbnails = menus.action(WindowAction::showThumbnail);
    QAction* const outline = menus.action(WindowAction::showTableofContents);
    QAction* const zoomIn = menus.action(WindowAction::zoomIn);
    // Stops the test here if an item is missing, before the pointers are dereferenced.
    ASSERT_TRUE(back && thumbnails && outline && zoomIn);
    // Nothing is enabled before a pass.
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_FALSE(back->isEnabled());

    // Zoom in and the side bar command are left out on purpose, to be checked as disabled below.
    commands_ = {WindowAction::goBackHistory, WindowAction::showThumbnail,
                 WindowAction::showTableofContents};
    // The back command is present but its history is empty, so the item stays disabled: it needs
    // both the command and a count above 0.
    state_.backHistoryCount = 0;
    // One flag drives two check marks: false checks the outline item, true checks the thumbnails
    // item instead.
    state_.thumbnailMode = false;
    validation_.update();
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(thumbnails->isEnabled());
    EXPECT_FALSE(thumbnails->isChecked());
    EXPECT_TRUE(outline->isChecked());
    // Commands the window does not have stay disabled, whatever their row says.
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_FALSE(sideBarButton.isEnabledForSegment(0));

    state_.backHistoryCount = 2;
    state_.thumbnailMode = true;
    // The segment is governed by the same command set as the menu items, so adding its command
    // enables it on the next pass.
    commands_.insert(WindowAction::showHideSideBar);
    validation_.update();
    EXPECT_TRUE(back->isEnabled());
    EXPECT_TRUE(thumbnails->isChecked());
    EXPECT_FALSE(outline->isChecked());
    EXPECT_TRUE(sideBarButton.isEnabledForSegment(0));
}

TEST_F(WindowValidationTest, MenusCarryTheirCommandsAndShortcuts) {
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"));
    QMenu* const edit = window.menuBar()->addMenu(QStringLiteral("Edit"));
    edit->menuAction()->setObjectName(QStringLiteral("menuEdit"));
    // The separator and Preferences stand for the application's own items, against which the
    // position of the added commands is measured.
    QAction* const section = edit->addSeparator();
    QAction* const preferences = edit->addAction(QStringLiteral("Preferences…"));
    QMenu* const help = window.menuBar()->addMenu(QStringLiteral("Help"));
    help->menuAction()->setObjectName(QStringLiteral("menuHelp"));
    std::vector<WindowAction> performed;
    const qm::DocumentMenus menus = qm::installDocumentMenus(
        *window.menuBar(), [&](WindowAction action) { performed.push_back(action); });

    // Every command has one item, named after it.
    for (const WindowAction action : qm::kAllWindowActions) {
        QAction* const item = menus.action(action);
        ASSERT_NE(item, nullptr) << qm::windowActionName(action);
        EXPECT_EQ(item->objectName().toStdString(), qm::windowActionName(action));
    }
    // View, Go and Window sit between the application's Edit and Help menus.
    const QList<QAction*> bar = window.menuBar()->actions();
    // File, Edit, the three added menus and Help make 6; a different size ends the test before the
    // indexing below.
    ASSERT_EQ(bar.size(), 6);
    EXPECT_EQ(bar[1], edit->menuAction());
    EXPECT_EQ(bar[2]->menu()->objectName(), "viewMenu");
    EXPECT_EQ(bar[3]->menu()->objectName(), "goMenu");
    EXPECT_EQ(bar[4]->menu()->objectName(), "windowMenu");
    EXPECT_EQ(bar[5], help->menuAction());
    // The window's Edit commands come first in the application's Edit menu.
    const QList<QAction*> editItems = edit->actions();
    ASSERT_GE(editItems.size(), 4);
    EXPECT_EQ(editItems.front(), menus.action(WindowAction::copy));
    EXPECT_LT(editItems.indexOf(menus.action(WindowAction::goSearchBack)),
              editItems.indexOf(section));
    EXPECT_EQ(editItems.back(), preferences);

    // No two items share a shortcut.
    std::set<QString> shortcuts;
    for (const auto& [action, item] : menus.actions) {
        for (const QKeySequence& shortcut : item->shortcuts()) {
            // The insertion reports false for a text already in the set, so a repeat fails whether
            // it comes from another item or the same one.
            EXPECT_TRUE(shortcuts.insert(shortcut.toString()).second)
                << shortcut.toString().toStdString();
        }
    }

    // Triggering a disabled action does nothing in Qt, and no pass has enabled this one.
    menus.action(WindowAction::goToNextPage)->setEnabled(true);
    menus.action(WindowAction::goToNextPage)->trigger();
    EXPECT_EQ(performed, (std::vector<WindowAction>{WindowAction::goToNextPage}));
}

}  // namespace
