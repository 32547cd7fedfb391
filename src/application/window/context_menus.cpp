/*
 * Builds popup menus from actions that DocumentMenus already holds and opens them on request. The
 * two makers differ only in the list they pass to makeMenu(), which looks up each action and keeps
 * the list's order. attachContextMenu() then links a finished menu to a widget.
 */
#include "application/window/context_menus.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <initializer_list>

#include "application/parent_owned.h"

namespace qm {

namespace {

// A null entry stands for a separator.
QMenu* makeMenu(const DocumentMenus& menus, QWidget* parent, const char* objectName,
                std::initializer_list<const WindowAction*> items) {
    auto* const menu = qm::makeParentOwned<QMenu>(parent);
    menu->setObjectName(QString::fromLatin1(objectName));
    for (const WindowAction* action : items) {
        if (!action) {
            menu->addSeparator();
        } else if (QAction* const item = menus.action(*action)) {
            // An action that the lookup does not find is left out. The menu does not take
            // ownership of the action, so deleting the menu leaves it alive.
            menu->addAction(item);
        }
    }
    return menu;
}

}  // namespace

QMenu* makePageContextMenu(const DocumentMenus& menus, QWidget* parent) {
    using A = WindowAction;
    // The list holds pointers so that null can mark a separator; these constants give each action
    // an address to point at.
    static constexpr A copy = A::copy, in = A::zoomIn, out = A::zoomOut,
                       actual = A::zoomToActualSize, fit = A::zoomToFit,
                       single = A::singlePageLayout,
                       singleContinuous = A::singlePageContinuousLayout, dual = A::doublePageLayout,
                       dualContinuous = A::doublePageContinuousLayout,
                       left = A::rotateSelectedPagesToLeft, right = A::rotateSelectedPagesToRight,
                       jump = A::showPageJumpSheet;
    return makeMenu(menus, parent, "contextMenu",
                    {&copy, nullptr, &actual, &in, &out, &fit, nullptr, &single, &singleContinuous,
                     &dual, &dualContinuous, nullptr, &left, &right, nullptr, &jump});
}

QMenu* makeThumbnailContextMenu(const DocumentMenus& menus, QWidget* parent) {
    using A = WindowAction;
    static constexpr A left = A::rotateSelectedPagesToLeft, right = A::rotateSelectedPagesToRight,
                       jump = A::showPageJumpSheet;
    return makeMenu(menus, parent, "thumbnailContextMenu", {&left, &right, nullptr, &jump});
}

// Call this once for each widget and menu, as another call adds a second connection.
void attachContextMenu(QWidget& widget, QMenu& menu) {
    // Qt emits customContextMenuRequested only under this policy.
    widget.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&widget, &QWidget::customContextMenuRequested, &menu,
                     [target = QPointer<QWidget>(&widget),
                      shown = QPointer<QMenu>(&menu)](const QPoint& position) {
                         if (target && shown) {
                             // The position is relative to the widget, while popup() wants screen
                             // coordinates: (10, 20) in a widget whose corner is at (300, 400)
                             // opens the menu at (310, 420).
                             shown->popup(target->mapToGlobal(position));
                         }
                     });
}

}  // namespace qm
