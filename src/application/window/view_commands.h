// The window commands that change how the document is shown: zoom by steps, actual size, fit
// once or permanently, the drag mode, the four layouts, the cover page, the reading direction
// and quarter turns. Each one sets the page view's state and asks it to reflect once.
#pragma once

#include <QPointer>

#include <functional>

#include "application/window/window_action.h"
#include "display/image_field_interaction.h"
#include "display/image_field_view.h"
#include "platform/magnifying_scroll_view.h"

namespace qm {

class ViewCommands {
  public:
    struct Hooks {
        // Records the magnification a command aims at.
        std::function<void(double)> setTargetMagnification;
        // Revalidates the toolbar.
        std::function<void()> refreshToolbar;
    };

    ViewCommands(ImageFieldView* view, ImageFieldInteraction* interaction,
                 MagnifyingScrollView* scrollView, Hooks hooks);

    // One zoom step up or down from the scroll view's present magnification.
    void zoomIn();
    void zoomOut();
    void zoomToActualSize();
    // Fits once; the fit mode stays off, so a resize keeps the magnification.
    void zoomToFit();
    // Turns the fit mode on (fitting now and at every resize) or off.
    void toggleAutoFitMode();
    void toggleMouseMoveMode();

    void singlePageLayout();
    void singlePageContinuousLayout();
    void doublePageLayout();
    void doublePageContinuousLayout();
    void changeShowCover();
    void rightToLeft();
    void leftToRight();
    void rotateSelectedPagesToRight();
    void rotateSelectedPagesToLeft();

  private:
    void zoomTo(double magnification);
    void setLayout(int mode, bool twoPage);
    void setTarget(double magnification) const;
    void refreshToolbar() const;

    QPointer<ImageFieldView> view_;
    QPointer<ImageFieldInteraction> interaction_;
    QPointer<MagnifyingScrollView> scrollView_;
    Hooks hooks_;
};

using CommandInstaller = std::function<void(WindowAction, std::function<void()>)>;

// Hands each command of `commands` to `install` under its action.
void installViewCommands(ViewCommands& commands, const CommandInstaller& install);

}  // namespace qm
