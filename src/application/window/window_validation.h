// Pushes a document window's command state to its menu items and toolbar segments. Nothing in
// the toolkit asks for it: the window schedules a pass after each change, and however many
// changes one turn of the event loop makes, one pass runs. A command the window does not have
// yet stays disabled, so its shortcut does nothing.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "application/toolbar/segmented_control.h"
#include "application/toolbar/toolbar_items.h"
#include "application/window/coalesced_call.h"
#include "application/window/document_menus.h"
#include "application/window/window_state.h"

class QAction;

namespace qm {

class WindowValidation {
  public:
    struct Source {
        // The window's state now.
        std::function<WindowState()> state;
        // Whether the window carries out the command.
        std::function<bool(WindowAction)> hasCommand;
    };

    WindowValidation(QObject* context, Source source);

    void addMenuItem(WindowAction action, QAction* item);
    void addMenus(const DocumentMenus& menus);
    // The item's segments are enabled by the item's own validation.
    void addToolbarItem(std::unique_ptr<ToolbarItem> item);
    // The segment that sends `action`; disabled while the window lacks the command.
    void bindSegment(SegmentedControl* control, int segment, WindowAction action);
    // A widget that is enabled exactly while the window has the command.
    void bindWidget(QWidget* widget, WindowAction action);
    // The segment shows `onImage` while `action`'s menu item is checked, `offImage` otherwise.
    void bindSegmentImage(SegmentedControl* control, int segment, WindowAction action,
                          QString offImage, QString onImage);

    // Asks for a pass in a later turn of the event loop.
    void setNeedsUpdate() { pass_.schedule(); }
    bool needsUpdate() const { return pass_.isScheduled(); }
    // One pass now.
    void update();

    const std::vector<std::unique_ptr<ToolbarItem>>& toolbarItems() const { return items_; }

  private:
    struct MenuItem {
        WindowAction action;
        QPointer<QAction> item;
    };
    struct Segment {
        QPointer<SegmentedControl> control;
        int segment;
        WindowAction action;
    };

    Source source_;
    std::vector<MenuItem> menuItems_;
    std::vector<std::unique_ptr<ToolbarItem>> items_;
    std::vector<Segment> segments_;
    std::vector<std::pair<QPointer<QWidget>, WindowAction>> widgets_;
    struct SegmentImage {
        QPointer<SegmentedControl> control;
        int segment;
        WindowAction action;
        QString offImage;
        QString onImage;
    };
    std::vector<SegmentImage> segmentImages_;
    CoalescedCall pass_;
};

}  // namespace qm
