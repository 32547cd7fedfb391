/*
 * Translates each window action into a string spelled exactly like its enumerator. The switch has
 * no default, so a compiler that warns about unhandled enumerators can point out an action added
 * to the enum but not here. The returned views refer to string literals and stay valid for the
 * whole run of the program.
 */
#include "application/window/window_action.h"

namespace qm {

std::string_view windowActionName(WindowAction action) {
    switch (action) {
        case WindowAction::zoomIn:
            return "zoomIn";
        case WindowAction::zoomOut:
            return "zoomOut";
        case WindowAction::zoomToActualSize:
            return "zoomToActualSize";
        case WindowAction::zoomToFit:
            return "zoomToFit";
        case WindowAction::toggleAutoFitMode:
            return "toggleAutoFitMode";
        case WindowAction::toggleMouseMoveMode:
            return "toggleMouseMoveMode";
        case WindowAction::singlePageLayout:
            return "singlePageLayout";
        case WindowAction::singlePageContinuousLayout:
            return "singlePageContinuousLayout";
        case WindowAction::doublePageLayout:
            return "doublePageLayout";
        case WindowAction::doublePageContinuousLayout:
            return "doublePageContinuousLayout";
        case WindowAction::changeShowCover:
            return "changeShowCover";
        case WindowAction::leftToRight:
            return "leftToRight";
        case WindowAction::rightToLeft:
            return "rightToLeft";
        case WindowAction::rotateSelectedPagesToLeft:
            return "rotateSelectedPagesToLeft";
        case WindowAction::rotateSelectedPagesToRight:
            return "rotateSelectedPagesToRight";
        // The actions from here down are not in the table of installViewCommands, so their
        // callbacks have to be connected elsewhere.
        case WindowAction::goToPreviousPage:
            return "goToPreviousPage";
        case WindowAction::goToNextPage:
            return "goToNextPage";
        case WindowAction::showPageJumpSheet:
            return "showPageJumpSheet";
        case WindowAction::goBackHistory:
            return "goBackHistory";
        case WindowAction::goForwardHistory:
            return "goForwardHistory";
        case WindowAction::showHideSideBar:
            return "showHideSideBar";
        case WindowAction::showThumbnail:
            return "showThumbnail";
        // The lower-case "of" belongs to the name; a lookup by string has to spell it the same
        // way.
        case WindowAction::showTableofContents:
            return "showTableofContents";
        case WindowAction::showHideInspector:
            return "showHideInspector";
        case WindowAction::showSearchDialog:
            return "showSearchDialog";
        case WindowAction::goSearchNext:
            return "goSearchNext";
        case WindowAction::goSearchBack:
            return "goSearchBack";
        case WindowAction::copy:
            return "copy";
    }
    // Reached only by a value that matches no enumerator, such as 28 cast to WindowAction; the
    // caller then gets an empty view.
    return {};
}

}  // namespace qm
