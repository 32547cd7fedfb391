// The document window's own menus: Edit (copy, find), View (zoom, layouts, direction, rotation,
// drag mode, side bar), Go (page moves, page jump, history) and Window (inspector). Every item
// is a QAction named after its command; items with a check mark are checkable.
#pragma once

#include <QString>

#include <functional>
#include <map>

#include "application/window/window_action.h"

class QAction;
class QMenuBar;

namespace qm {

struct DocumentMenus {
    std::map<WindowAction, QAction*> actions;

    QAction* action(WindowAction which) const;
};

// Adds the menus to `menuBar`: View, Go and Window before the application's Help menu (item
// named "menuHelp") or at the end, the Edit commands at the top of the application's Edit menu
// (item named "menuEdit") or in an Edit menu of their own. Each item sends `perform` with its
// command.
DocumentMenus installDocumentMenus(QMenuBar& menuBar,
                                   const std::function<void(WindowAction)>& perform);

}  // namespace qm
