/*
 * Builds a document window's menu entries from one static table and adds them to a menu bar that
 * may already hold the application's own menus. menus() describes the menus and their items in
 * display order, and installDocumentMenus() walks that description, creating one QAction per item.
 * The Edit items are merged into an existing application Edit menu when there is one, while the
 * other menus are inserted as new ones. A triggered action only passes its command to the
 * callback. The returned map lets later code find each action by command.
 */
#include "application/window/document_menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <string_view>
#include <vector>

#include "application/parent_owned.h"
#include "application/shell/strings_table.h"

namespace qm {

namespace {

// One row of the table, filled by position, so the order of these fields matters. In
// {A::showSearchDialog, "menu_find", QKeySequence::Find, false, true} the first flag leaves the
// item uncheckable and the second puts a separator above it.
struct Item {
    WindowAction action;
    const char* textKey;
    // An empty sequence means that the item has no main shortcut.
    QKeySequence shortcut;
    bool checkable = false;
    bool separatorBefore = false;
    // Further shortcuts for the same item.
    std::vector<QKeySequence> alternates = {};
};

struct Menu {
    const char* titleKey;
    // Also decides where the items go: "editMenu" is the value the installer compares against to
    // merge them into the application's Edit menu. When merged, neither this name nor the title is
    // applied.
    const char* objectName;
    std::vector<Item> items;
};

// The order of menus and items here is the order on screen. The table is built anew on each call,
// so nothing may keep a reference into it after the caller's loop ends.
std::vector<Menu> menus() {
    using A = WindowAction;
    const QKeySequence none;
    return {
        {"menu_edit",
         "editMenu",
         {
             {A::copy, "menu_copy", QKeySequence::Copy},
             {A::showSearchDialog, "menu_find", QKeySequence::Find, false, true},
             {A::goSearchNext, "menu_find_next", QKeySequence(Qt::Key_F3)},
             {A::goSearchBack, "menu_find_previous", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
         }},
        {"menu_view",
         "viewMenu",
         {
             {A::zoomToActualSize, "menu_actual_size", QKeySequence(Qt::CTRL | Qt::Key_0)},
             // Ctrl+= is the plus key without Shift on most layouts.
             {A::zoomIn,
              "menu_zoom_in",
              QKeySequence(Qt::CTRL | Qt::Key_Plus),
              false,
              false,
              {QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
             {A::zoomOut, "menu_zoom_out", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
             {A::zoomToFit, "menu_zoom_to_fit", QKeySequence(Qt::CTRL | Qt::Key_9)},
             {A::toggleAutoFitMode, "menu_auto_fit", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_9),
              true},
             {A::singlePageLayout, "menu_single_page", QKeySequence(Qt::CTRL | Qt::Key_1), true,
              true},
             {A::singlePageContinuousLayout, "menu_single_page_continuous",
              QKeySequence(Qt::CTRL | Qt::Key_2), true},
             {A::doublePageLayout, "menu_double_page", QKeySequence(Qt::CTRL | Qt::Key_3), true},
             {A::doublePageContinuousLayout, "menu_double_page_continuous",
              QKeySequence(Qt::CTRL | Qt::Key_4), true},
             {A::changeShowCover, "menu_show_cover", none, true},
             {A::leftToRight, "menu_left_to_right", none, true, true},
             {A::rightToLeft, "menu_right_to_left", none, true},
             {A::rotateSelectedPagesToLeft, "menu_rotate_left", QKeySequence(Qt::CTRL | Qt::Key_L),
              false, true},
             {A::rotateSelectedPagesToRight, "menu_rotate_right",
              QKeySequence(Qt::CTRL | Qt::Key_R)},
             {A::toggleMouseMoveMode, "menu_drag_mode", none, true, true},
             {A::showHideSideBar, "menu_side_bar", QKeySequence(Qt::Key_F9), true, true},
             {A::showThumbnail, "menu_thumbnails", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T),
              true},
             {A::showTableofContents, "menu_table_of_contents",
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O), true},
         }},
        {"menu_go",
         "goMenu",
         {
             {A::goToPreviousPage, "menu_previous_page", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
             {A::goToNextPage, "menu_next_page", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
             {A::showPageJumpSheet, "menu_go_to_page", QKeySequence(Qt::CTRL | Qt::Key_G)},
             {A::goBackHistory, "menu_back", QKeySequence(Qt::ALT | Qt::Key_Left), false, true},
             {A::goForwardHistory, "menu_forward", QKeySequence(Qt::ALT | Qt::Key_Right)},
         }},
        {"menu_window",
         "windowMenu",
         {
             {A::showHideInspector, "menu_inspector", QKeySequence(Qt::CTRL | Qt::Key_I), true},
         }},
    };
}

}  // namespace

// Looks up without inserting, so asking for a command that has no menu item gives null and leaves
// the map unchanged.
QAction* DocumentMenus::action(WindowAction which) const {
    const auto it = actions.find(which);
    return it == actions.end() ? nullptr : it->second;
}

namespace {

// The menu bar's menu whose item is named `name`, if any.
QMenu* menuNamed(const QMenuBar& menuBar, const QString& name) {
    // Compares the name of the action in the bar, not that of the QMenu behind it, and looks at
    // the top level only. An action without a menu is passed over even if its name matches.
    for (QAction* const item : menuBar.actions()) {
        if (item->objectName() == name && item->menu()) {
            return item->menu();
        }
    }
    return nullptr;
}

}  // namespace

DocumentMenus installDocumentMenus(QMenuBar& menuBar,
                                   const std::function<void(WindowAction)>& perform) {
    // Holds plain pointers, so the result does not keep the actions alive; it is of use only while
    // they exist.
    DocumentMenus installed;
    QMenu* const help = menuNamed(menuBar, QStringLiteral("menuHelp"));
    QMenu* const applicationEdit = menuNamed(menuBar, QStringLiteral("menuEdit"));
    for (const Menu& description : menus()) {
        // string_view compares the characters; comparing the two const char pointers would test
        // addresses instead.
        const bool intoEdit =
            applicationEdit && std::string_view(description.objectName) == "editMenu";
        // Holds for the merged Edit case only; every other menu replaces it below. The insertion
        // point that follows is read once, before anything is added, so all items go above the
        // same old first action and keep their table order.
        QMenu* menu = applicationEdit;
        // The window's Edit commands go above the application's own.
        QAction* const editBefore = intoEdit && !applicationEdit->actions().isEmpty()
                                        ? applicationEdit->actions().front()
                                        : nullptr;
        if (!intoEdit) {
            menu = qm::makeParentOwned<QMenu>(
                localizedString(QString::fromLatin1(description.titleKey)), &menuBar);
            menu->setObjectName(QString::fromLatin1(description.objectName));
            // Each new menu lands directly before Help, so the table order is kept: View, Go,
            // Window, Help. With a null position Qt appends the menu at the end of the bar.
            menuBar.insertMenu(help ? help->menuAction() : nullptr, menu);
        }
        for (const Item& item : description.items) {
            if (item.separatorBefore) {
                // For a new menu editBefore is null, which makes Qt append, here and for the
                // action below.
                menu->insertSeparator(editBefore);
            }
            auto* const action = qm::makeParentOwned<QAction>(
                localizedString(QString::fromLatin1(item.textKey)), menu);
            menu->insertAction(editBefore, action);
            const std::string_view name = windowActionName(item.action);
            // The length is passed along because a string_view need not end in a null character.
            action->setObjectName(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
            QList<QKeySequence> shortcuts;
            if (!item.shortcut.isEmpty()) {
                shortcuts.append(item.shortcut);
            }
            // The main shortcut stays in front, since Qt treats the first in the list as the
            // primary one. Zoom in gets Ctrl++ and then Ctrl+=.
            shortcuts.append(QList<QKeySequence>(item.alternates.begin(), item.alternates.end()));
            action->setShortcuts(shortcuts);
            action->setCheckable(item.checkable);
            // Disabled until the window's first validation pass.
            action->setEnabled(false);
            // The callback and the command are captured by copy: the caller's function object may
            // be gone by the time of a click, and the table row is gone once the loop ends. With
            // the menu as context, the connection ends when the menu is destroyed.
            QObject::connect(action, &QAction::triggered, menu, [perform, which = item.action] {
                if (perform) {
                    perform(which);
                }
            });
            installed.actions.emplace(item.action, action);
        }
    }
    return installed;
}

}  // namespace qm
