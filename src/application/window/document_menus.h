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

// Adds the menus to `menuBar`, before its last menu (Help) when it has menus already; each item
// sends `perform` with its command.
DocumentMenus installDocumentMenus(QMenuBar& menuBar,
                                   const std::function<void(WindowAction)>& perform);

}  // namespace qm
