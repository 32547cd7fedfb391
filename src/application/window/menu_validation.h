// Whether a window command's menu item is enabled, and its check mark: a pure function of the
// window's state.
#pragma once

#include <optional>

#include "application/window/window_action.h"
#include "application/window/window_state.h"

namespace qm {

struct MenuItemValidation {
    bool enabled = true;
    // Set for items that carry a check mark.
    std::optional<bool> checked;

    bool operator==(const MenuItemValidation&) const = default;
};

MenuItemValidation validateMenuItem(WindowAction action, const WindowState& state);

}  // namespace qm
