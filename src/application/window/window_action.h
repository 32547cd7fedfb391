// The commands a document window's menus and toolbar send to its controller.
#pragma once

#include <array>
#include <string_view>

namespace qm {

// Values count up from 0 in the order written, so inserting an action shifts the ones after it. A
// new action also needs a case in windowActionName and an entry in kAllWindowActions. The actions
// up to rotateSelectedPagesToRight are the ones installViewCommands binds to ViewCommands.
enum class WindowAction {
    zoomIn,
    zoomOut,
    zoomToActualSize,
    zoomToFit,
    toggleAutoFitMode,
    toggleMouseMoveMode,
    singlePageLayout,
    singlePageContinuousLayout,
    doublePageLayout,
    doublePageContinuousLayout,
    changeShowCover,
    leftToRight,
    rightToLeft,
    rotateSelectedPagesToLeft,
    rotateSelectedPagesToRight,
    goToPreviousPage,
    goToNextPage,
    showPageJumpSheet,
    goBackHistory,
    goForwardHistory,
    showHideSideBar,
    showThumbnail,
    showTableofContents,
    showHideInspector,
    showSearchDialog,
    goSearchNext,
    goSearchBack,
    copy,
};

// Lists the actions for code that has to go through them all. The array's length is deduced from
// the entries, so an action left out still compiles and is merely skipped. The order matches the
// enum, which makes an entry's index equal its value: zoomIn at 0, copy at 27.
inline constexpr std::array kAllWindowActions{
    WindowAction::zoomIn,
    WindowAction::zoomOut,
    WindowAction::zoomToActualSize,
    WindowAction::zoomToFit,
    WindowAction::toggleAutoFitMode,
    WindowAction::toggleMouseMoveMode,
    WindowAction::singlePageLayout,
    WindowAction::singlePageContinuousLayout,
    WindowAction::doublePageLayout,
    WindowAction::doublePageContinuousLayout,
    WindowAction::changeShowCover,
    WindowAction::leftToRight,
    WindowAction::rightToLeft,
    WindowAction::rotateSelectedPagesToLeft,
    WindowAction::rotateSelectedPagesToRight,
    WindowAction::goToPreviousPage,
    WindowAction::goToNextPage,
    WindowAction::showPageJumpSheet,
    WindowAction::goBackHistory,
    WindowAction::goForwardHistory,
    WindowAction::showHideSideBar,
    WindowAction::showThumbnail,
    WindowAction::showTableofContents,
    WindowAction::showHideInspector,
    WindowAction::showSearchDialog,
    WindowAction::goSearchNext,
    WindowAction::goSearchBack,
    WindowAction::copy,
};

// The action's name, which is also the object name of its menu item ("goBackHistory").
std::string_view windowActionName(WindowAction action);

}  // namespace qm
