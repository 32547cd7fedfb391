/*
 * Keeps lists of the menu items, toolbar items, segments and widgets registered for a window, and
 * brings them up to date in update(). Registering only fills the lists; an entry takes effect at
 * the next pass, whether called directly or scheduled through pass_. The order within a pass
 * matters: toolbar items validate themselves first, and the segment loop after them can then
 * switch off what they enabled.
 */
#include "application/window/window_validation.h"

#include <QAction>

#include <algorithm>
#include <utility>

#include "application/window/menu_validation.h"

namespace qm {

WindowValidation::WindowValidation(QObject* context, Source source)
    : source_(std::move(source)), pass_(context, [this] { update(); }) {}

void WindowValidation::addMenuItem(WindowAction action, QAction* item) {
    menuItems_.push_back({action, item});
}

void WindowValidation::addMenus(const DocumentMenus& menus) {
    for (const auto& [action, item] : menus.actions) {
        addMenuItem(action, item);
    }
}

void WindowValidation::addToolbarItem(std::unique_ptr<ToolbarItem> item) {
    items_.push_back(std::move(item));
}

void WindowValidation::bindSegment(SegmentedControl* control, int segment, WindowAction action) {
    segments_.push_back({control, segment, action});
}

void WindowValidation::bindWidget(QWidget* widget, WindowAction action) {
    widgets_.emplace_back(widget, action);
}

void WindowValidation::bindSegmentImage(SegmentedControl* control, int segment, WindowAction action,
                                        QString offImage, QString onImage) {
    segmentImages_.push_back({control, segment, action, std::move(offImage), std::move(onImage)});
}

void WindowValidation::update() {
    const WindowState state = source_.state ? source_.state() : WindowState{};
    // An empty hasCommand counts as having no command, which disables the menu items, bound
    // segments and bound widgets.
    const auto has = [this](WindowAction action) {
        return source_.hasCommand && source_.hasCommand(action);
    };
    for (const MenuItem& entry : menuItems_) {
        // The entry holds a QPointer, so an action deleted elsewhere reads null and is passed
        // over.
        if (!entry.item) {
            continue;
        }
        const MenuItemValidation validation = validateMenuItem(entry.action, state);
        entry.item->setEnabled(has(entry.action) && validation.enabled);
        // Without a `checked` value the action's check mark is left as it is.
        if (validation.checked) {
            entry.item->setChecked(*validation.checked);
        }
    }
    for (const std::unique_ptr<ToolbarItem>& item : items_) {
        item->validate();
    }
    for (const Segment& entry : segments_) {
        if (!entry.control) {
            continue;
        }
        // A segment whose control belongs to a registered toolbar item is only ever switched off
        // here; switching it on would override the answer the item's validate() has just given.
        const bool validatedByItem =
            std::any_of(items_.begin(), items_.end(),
                        [&](const auto& item) { return item->view() == entry.control; });
        if (!has(entry.action)) {
            entry.control->setEnabled(false, entry.segment);
        } else if (!validatedByItem) {
            entry.control->setEnabled(true, entry.segment);
        }
    }
    for (const auto& [widget, action] : widgets_) {
        if (widget) {
            widget->setEnabled(has(action));
        }
    }
    for (const SegmentImage& entry : segmentImages_) {
        if (!entry.control) {
            continue;
        }
        const bool on = validateMenuItem(entry.action, state).checked.value_or(false);
        const QString& image = on ? entry.onImage : entry.offImage;
        if (entry.control->imageName(entry.segment) != image) {
            entry.control->setImage(image, entry.segment);
        }
    }
}

}  // namespace qm
