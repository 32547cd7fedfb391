#include "application/window/menu_validation.h"

namespace qm {

MenuItemValidation validateMenuItem(WindowAction action, const WindowState& state) {
    switch (action) {
        case WindowAction::toggleAutoFitMode:
            return {true, state.fitToWindow};
        case WindowAction::toggleMouseMoveMode:
            return {state.canDragMove, state.dragMode};
        case WindowAction::goBackHistory:
            return {canGoBack(state), std::nullopt};
        case WindowAction::goForwardHistory:
            return {canGoForward(state), std::nullopt};
        case WindowAction::singlePageLayout:
            return {true, isSinglePage(state)};
        case WindowAction::singlePageContinuousLayout:
            return {true, isSingleContinous(state)};
        case WindowAction::doublePageLayout:
            return {true, isDoublePage(state)};
        case WindowAction::doublePageContinuousLayout:
            return {true, isDoubleContinous(state)};
        case WindowAction::changeShowCover:
            return {true, state.hasCover};
        case WindowAction::goToPreviousPage:
            return {canGoToPrevious(state), std::nullopt};
        case WindowAction::goToNextPage:
            return {canGoToNext(state), std::nullopt};
        case WindowAction::leftToRight:
            return {state.twoPage, state.pageDirection == 0};
        case WindowAction::rightToLeft:
            return {state.twoPage, state.pageDirection == 1};
        case WindowAction::showHideInspector:
            return {true, state.inspectorVisible};
        case WindowAction::showHideSideBar:
            return {true, !state.sideBarHidden};
        case WindowAction::showThumbnail:
            return {true, state.thumbnailMode};
        case WindowAction::showTableofContents:
            return {true, !state.thumbnailMode};
        case WindowAction::goSearchNext:
            return {canGoSearchNext(state), std::nullopt};
        case WindowAction::goSearchBack:
            return {canGoSearchBack(state), std::nullopt};
        case WindowAction::copy:
            return {state.selectedElementCount > 0, std::nullopt};
        case WindowAction::rotateSelectedPagesToRight:
        case WindowAction::rotateSelectedPagesToLeft:
            return {canRotate(state), std::nullopt};
        default:
            return {true, std::nullopt};
    }
}

}  // namespace qm
