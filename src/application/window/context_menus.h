// The context menus of the page view and of the thumbnail strip: the window's own menu items
// that apply there, shared with the menu bar so that they are enabled and checked alike.
#pragma once

#include "application/window/document_menus.h"

class QMenu;
class QWidget;

namespace qm {

// Copy, zoom, the layouts, rotation and the page jump.
QMenu* makePageContextMenu(const DocumentMenus& menus, QWidget* parent);
// Rotation and the page jump.
QMenu* makeThumbnailContextMenu(const DocumentMenus& menus, QWidget* parent);

// Shows `menu` where the user asks for `widget`'s context menu.
void attachContextMenu(QWidget& widget, QMenu& menu);

}  // namespace qm
