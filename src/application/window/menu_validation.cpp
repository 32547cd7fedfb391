/*
 * Maps a command and a snapshot of the window to an enabled flag and an optional check mark. An
 * absent mark means that no statement is made about one, which differs from an unchecked item.
 */
#include "application/window/menu_validation.h"

namespace qm {

MenuItemValidation validateMenuItem(WindowAction action, const WindowState& state) {
    switch (action) {
        case WindowAction::goBackHistory:
            return {canGoBack(state), std::nullopt};
        case WindowAction::goForwardHistory:
            return {canGoForward(state), std::nullopt};
        case WindowAction::goToPreviousPage:
            return {canGoToPrevious(state), std::nullopt};
        case WindowAction::goToNextPage:
            return {canGoToNext(state), std::nullopt};
        case WindowAction::showHideInspector:
            return {true, state.inspectorVisible};
        case WindowAction::showHideSideBar:
            return {true, !state.sideBarHidden};
        case WindowAction::showThumbnail:
            // Thumbnails and table of contents read the same flag in opposite senses, so exactly
            // one is checked.
            return {true, state.thumbnailMode};
        case WindowAction::showTableofContents:
            return {true, !state.thumbnailMode};
        default:
            return {true, std::nullopt};
    }
}

}  // namespace qm
