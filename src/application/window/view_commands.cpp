/*
 * Turns zoom, fit, layout, reading direction and rotation commands into state on the page view and
 * its interaction. Commands that set a magnification also report it through a hook as the target,
 * and the zoom and fit commands end by refreshing the toolbar. The widgets are held by QPointer,
 * so a command whose widget has been destroyed does nothing. installViewCommands ties the methods
 * to window actions.
 */
#include "application/window/view_commands.h"

#include <utility>

#include "application/window/zoom_steps.h"

namespace qm {

ViewCommands::ViewCommands(ImageFieldView* view, ImageFieldInteraction* interaction,
                           MagnifyingScrollView* scrollView, Hooks hooks)
    : view_(view), interaction_(interaction), scrollView_(scrollView), hooks_(std::move(hooks)) {}

void ViewCommands::setTarget(double magnification) const {
    // Either hook may be left empty; calling an empty std::function would throw.
    if (hooks_.setTargetMagnification) {
        hooks_.setTargetMagnification(magnification);
    }
}

void ViewCommands::refreshToolbar() const {
    if (hooks_.refreshToolbar) {
        hooks_.refreshToolbar();
    }
}

void ViewCommands::zoomTo(double magnification) {
    if (!view_ || !interaction_) {
        return;
    }
    // The fit mode goes off first, since a resize in that mode would fit again and discard the
    // magnification chosen here.
    view_->setFitToWindow(false);
    setTarget(magnification);
    interaction_->beginMagnification(magnification);
    view_->reflect();
    refreshToolbar();
}

void ViewCommands::zoomIn() {
    if (scrollView_) {
        // Steps from the magnification on screen rather than the recorded target, so a step after
        // a pinch starts from what the user sees.
        zoomTo(zoomStepAbove(scrollView_->magnification()));
    }
}

void ViewCommands::zoomOut() {
    if (scrollView_) {
        zoomTo(zoomStepBelow(scrollView_->magnification()));
    }
}

void ViewCommands::zoomToActualSize() {
    zoomTo(1.0);
}

void ViewCommands::zoomToFit() {
    if (!view_ || !interaction_) {
        return;
    }
    view_->setFitToWindow(false);
    // The scrollers follow the mode at once, so a fit made from the fit mode leaves no hidden
    // horizontal scroller behind.
    view_->reflect();
    // Here the target is known only after fitting, because magnifyToFit returns the magnification
    // it arrived at; zoomTo records its target beforehand.
    setTarget(interaction_->magnifyToFit());
    refreshToolbar();
}

void ViewCommands::toggleAutoFitMode() {
    if (!view_ || !interaction_) {
        return;
    }
    // Read before the flip, since it decides below whether to fit. Turning the mode off leaves the
    // magnification and the target as they are.
    const bool wasFitting = view_->fitToWindow();
    view_->setFitToWindow(!wasFitting);
    view_->reflect();
    if (!wasFitting) {
        setTarget(interaction_->magnifyToFit());
        // The first reflect applies the new mode before the fit is made, and this one follows the
        // magnification that resulted.
        view_->reflect();
    }
    refreshToolbar();
}

void ViewCommands::toggleMouseMoveMode() {
    if (!interaction_) {
        return;
    }
    // Also gives the document area its cursor for the mode.
    interaction_->setDragMode(!interaction_->dragMode());
}

// Page flow and page pairing are independent, and the four layout commands are their combinations.
// Both are set before the single reflect, so the view is not asked to reflect a half-changed
// layout.
void ViewCommands::setLayout(int mode, bool twoPage) {
    if (!view_) {
        return;
    }
    view_->setLayoutMode(mode);
    view_->setTwoPage(twoPage);
    view_->reflect();
}

void ViewCommands::singlePageLayout() {
    setLayout(ImageFieldLayoutModePaged, false);
}

void ViewCommands::singlePageContinuousLayout() {
    setLayout(ImageFieldLayoutModeContinuous, false);
}

void ViewCommands::doublePageLayout() {
    setLayout(ImageFieldLayoutModePaged, true);
}

void ViewCommands::doublePageContinuousLayout() {
    setLayout(ImageFieldLayoutModeContinuous, true);
}

void ViewCommands::changeShowCover() {
    if (view_) {
        view_->setHasCover(!view_->hasCover());
        view_->reflect();
    }
}

void ViewCommands::rightToLeft() {
    if (view_) {
        // Sets a fixed direction instead of toggling, so repeating the command keeps the same
        // direction.
        view_->setPageDirection(ImageFieldPageDirectionRightToLeft);
        view_->reflect();
    }
}

void ViewCommands::leftToRight() {
    if (view_) {
        view_->setPageDirection(ImageFieldPageDirectionLeftToRight);
        view_->reflect();
    }
}

void ViewCommands::rotateSelectedPagesToRight() {
    if (view_) {
        // The turn is left entirely to the view; no reflect or toolbar refresh is requested here.
        view_->turnRight();
    }
}

void ViewCommands::rotateSelectedPagesToLeft() {
    if (view_) {
        view_->turnLeft();
    }
}

void installViewCommands(ViewCommands& commands, const CommandInstaller& install) {
    using A = WindowAction;
    struct Entry {
        A action;
        void (ViewCommands::*command)();
    };
    const Entry entries[] = {
        {A::zoomIn, &ViewCommands::zoomIn},
        {A::zoomOut, &ViewCommands::zoomOut},
        {A::zoomToActualSize, &ViewCommands::zoomToActualSize},
        {A::zoomToFit, &ViewCommands::zoomToFit},
        {A::toggleAutoFitMode, &ViewCommands::toggleAutoFitMode},
        {A::toggleMouseMoveMode, &ViewCommands::toggleMouseMoveMode},
        {A::singlePageLayout, &ViewCommands::singlePageLayout},
        {A::singlePageContinuousLayout, &ViewCommands::singlePageContinuousLayout},
        {A::doublePageLayout, &ViewCommands::doublePageLayout},
        {A::doublePageContinuousLayout, &ViewCommands::doublePageContinuousLayout},
        {A::changeShowCover, &ViewCommands::changeShowCover},
        {A::rightToLeft, &ViewCommands::rightToLeft},
        {A::leftToRight, &ViewCommands::leftToRight},
        {A::rotateSelectedPagesToRight, &ViewCommands::rotateSelectedPagesToRight},
        {A::rotateSelectedPagesToLeft, &ViewCommands::rotateSelectedPagesToLeft},
    };
    for (const Entry& entry : entries) {
        // The callback holds `commands` by reference, so that object must outlive every installed
        // callback. The method pointer is copied because the table is gone when this function
        // returns.
        install(entry.action, [&commands, command = entry.command] { (commands.*command)(); });
    }
}

}  // namespace qm
