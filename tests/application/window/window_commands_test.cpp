// The window's zoom, layout, direction, rotation, drag-mode, page-jump and history commands,
// sent through the controller as the menus and the toolbar send them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../isolated_settings.h"
#include "application/preferences/preferences.h"
#include "application/window/pdf_window_controller.h"
#include "display/qm_pdf_document_wrapper.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"

namespace {

using qm::WindowAction;
using namespace std::chrono_literals;

// Opens real window controllers on PDFs built in memory and keeps them off screen. A test sends
// commands, lets events and validation run with settle(), then reads the view, the menu items and
// the toolbar. The controllers are locals of the tests, so they are destroyed before the
// notification center and the executor they were given.
class WindowCommandsTest : public ::testing::Test {
  protected:
    std::unique_ptr<PDFWindowController> open(int pages = 12) {
        return openBytes(qm::test::buildBlankPdf(pages));
    }

    std::unique_ptr<PDFWindowController> openBytes(const std::string& bytes) {
        // The zoom preferences are fixed before the controller exists, so a window opens at the
        // same magnification whatever an earlier test left behind.
        Preferences::setInitialZoomKind(0);
        Preferences::setInitialZoomRatio(100);
        auto controller = std::make_unique<PDFWindowController>(
            std::function<void()>{}, PDFWindowController::Environment{executor_, &center_});
        controller->window().setAttribute(Qt::WA_DontShowOnScreen);
        controller->window().resize(900, 700);
        controller->setPDFDataProvider(qm::test::memoryProvider(bytes));
        controller->showWindow();
        // Focus and shortcuts in Qt work only in the active window, and a window that is not shown
        // on screen is not activated by the window system, so it is made active by hand.
        QApplication::setActiveWindow(&controller->window());
        QCoreApplication::processEvents();
        // With no duration a zoom command reaches its magnification without a wait. Tests about
        // the animation set a duration of their own after open() returns.
        controller->scrollView()->setMagnificationAnimationDuration(0ms);
        return controller;
    }

    // The order matters: pending resize and layout events run first, so that the validation pass
    // sees the final geometry when it sets enabled states and check marks.
    static void settle(PDFWindowController& controller) {
        QCoreApplication::processEvents();
        controller.validation()->update();
    }

    static QAction* item(const PDFWindowController& controller, WindowAction action) {
        return controller.menus().action(action);
    }

    // Members are initialized in the order of declaration, so the application exists before the
    // settings, the notification center and any widget of a test.
    QApplication& app_ = qm::test::ensureApplication();
    qm::test::IsolatedSettings settings_;
    // Controllers get the address of this object, so it has to outlive them; a controller local to
    // a test body does not last longer than the fixture.
    qm::NotificationCenter center_;
    std::shared_ptr<qm::ManualExecutor> executor_ = std::make_shared<qm::ManualExecutor>();
};

TEST_F(WindowCommandsTest, ZoomCommandsStepFromTheShownMagnificationAndLeaveFitMode) {
    struct Case {
        const char* name;
        double from;
        // Sends the command under test. Holding it as a function lets menu actions and the two
        // kinds of toolbar segments share one table.
        std::function<void(PDFWindowController&)> send;
        double to;
        // A segment outside the control sends no command.
        bool zooms = true;
    };
    // The returned lambda captures the action by value, because it runs after this call has ended
    // and its parameter is gone.
    const auto command = [](WindowAction action) {
        return [action](PDFWindowController& c) { c.perform(action); };
    };
    const auto segment = [](int index) {
        return [index](PDFWindowController& c) { c.handleZoomSegmentWithActualSize(index); };
    };
    // The two-segment control numbers its segments differently: index 1 enlarges here, while with
    // three segments it means actual size and 2 enlarges.
    const auto twoSegment = [](int index) {
        return [index](PDFWindowController& c) { c.handleZoomSegment(index); };
    };
    // A step goes to the nearest entry of the zoom scale beyond the current value, on the scale or
    // not: 0.07 goes up to 0.1, and 0.06 goes down to 0.05. At either end, 6.0 or 0.05, the value
    // stays.
    const Case cases[] = {
        {"in from 1", 1.0, command(WindowAction::zoomIn), 1.5},
        {"out from 1", 1.0, command(WindowAction::zoomOut), 0.75},
        {"in between steps", 0.07, command(WindowAction::zoomIn), 0.1},
        {"out between steps", 0.06, command(WindowAction::zoomOut), 0.05},
        {"in at the largest", 6.0, command(WindowAction::zoomIn), 6.0},
        {"out at the smallest", 0.05, command(WindowAction::zoomOut), 0.05},
        {"actual size", 2.5, command(WindowAction::zoomToActualSize), 1.0},
        {"three segments: out", 2.0, segment(0), 1.5},
        {"three segments: actual size", 2.0, segment(1), 1.0},
        {"three segments: in", 2.0, segment(2), 3.0},
        {"three segments: other", 2.0, segment(3), 2.0, false},
        {"two segments: out", 0.5, twoSegment(0), 0.4},
        {"two segments: in", 0.5, twoSegment(1), 0.75},
        {"two segments: other", 0.5, twoSegment(2), 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto controller = open();
        ImageFieldView* const view = controller->imageFieldView();
        // Fit mode is on before the command, so that the last check can tell whether the command
        // turned it off.
        view->setFitToWindow(true);
        view->reflect();
        // The shown and the target magnification are both set, after the fit has been applied, so
        // that the row starts from its own value and not from the fitted one.
        controller->scrollView()->setMagnification(c.from);
        controller->setTargetMagnification(c.from);

        c.send(*controller);
        QCoreApplication::processEvents();

        EXPECT_DOUBLE_EQ(controller->scrollView()->magnification(), c.to);
        EXPECT_DOUBLE_EQ(controller->targetMagnification(), c.to);
        // Any zoom command turns the fit mode off.
        EXPECT_EQ(view->fitToWindow(), !c.zooms);
    }
}

TEST_F(WindowCommandsTest, TwoZoomsDuringOneAnimationPickTheSameStep) {
    const auto controller = open();
    qm::MagnifyingScrollView* const scroll = controller->scrollView();
    scroll->setMagnificationAnimationDuration(250ms);
    scroll->setMagnification(1.0);
    controller->perform(WindowAction::zoomIn);
    ASSERT_TRUE(scroll->isAnimatingMagnification());
    // The second command steps from the shown magnification, still 1.0, and not from the target.
    // It picks 1.5 again; stepping from the target would give 2.0.
    controller->perform(WindowAction::zoomIn);
    EXPECT_EQ(controller->targetMagnification(), 1.5);
    // The toolbar's enlarge segment already follows the target.
    controller->setTargetMagnification(6.0);
    // The shown magnification is nowhere near the limit here, so segment 2 can only be off because
    // the target is 6.0.
    controller->validation()->update();
    EXPECT_FALSE(controller->window().toolbar().zoom()->isEnabledForSegment(2));
}

TEST_F(WindowCommandsTest, ZoomSegmentsFollowTheTargetWhileAnAnimationRuns) {
    struct Case {
        const char* name;
        double from;
        WindowAction command;
        double to;
        // Shrink, actual size and enlarge segments while the animation runs and once it ends.
        std::vector<bool> running;
        // The two lists differ only where the shown magnification still has a say during the
        // animation, as in the last row.
        std::vector<bool> ended;
    };
    // In these rows the actual-size segment is off while either the shown or the target
    // magnification is 1. Going from 1.0 to 1.5 it stays off until the animation ends, and going
    // from 1.5 to 1.0 it is off from the start. The shrink and enlarge segments go by the target
    // alone.
    const Case cases[] = {
        {"in towards the largest",
         4.0,
         WindowAction::zoomIn,
         6.0,
         {true, true, false},
         {true, true, false}},
        {"out towards the smallest",
         0.1,
         WindowAction::zoomOut,
         0.05,
         {false, true, true},
         {false, true, true}},
        {"out towards actual size",
         1.5,
         WindowAction::zoomOut,
         1.0,
         {true, false, true},
         {true, false, true}},
        {"in from actual size",
         1.0,
         WindowAction::zoomIn,
         1.5,
         {true, false, true},
         {true, true, true}},
    };
    // Collects the enabled states in index order, so one comparison covers the whole control and a
    // failure prints all the segments.
    const auto segments = [](const qm::SegmentedControl& zoom) {
        std::vector<bool> enabled;
        for (int i = 0; i < zoom.segmentCount(); ++i) {
            enabled.push_back(zoom.isEnabledForSegment(i));
        }
        return enabled;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto controller = open();
        qm::MagnifyingScrollView* const scroll = controller->scrollView();
        const qm::SegmentedControl& zoom = *controller->window().toolbar().zoom();
        // The expected lists have three entries by position, so a control with another number of
        // segments would make the comparisons below meaningless.
        ASSERT_EQ(zoom.segmentCount(), 3);
        scroll->setMagnification(c.from);
        controller->setTargetMagnification(c.from);
        // The duration is set after the starting magnification, which is therefore applied with
        // the zero duration that open() left.
        scroll->setMagnificationAnimationDuration(120ms);

        controller->perform(c.command);
        ASSERT_TRUE(scroll->isAnimatingMagnification());
        EXPECT_DOUBLE_EQ(controller->targetMagnification(), c.to);
        // The states are brought up to date by hand here, before any event is processed, so the
        // animation has had no chance to move the shown value.
        controller->validation()->update();
        // The shown magnification has not moved yet; the target already decides.
        EXPECT_DOUBLE_EQ(scroll->magnification(), c.from);
        EXPECT_EQ(segments(zoom), c.running);
        // The menu items stay on, at the limits too.
        EXPECT_TRUE(item(*controller, WindowAction::zoomIn)->isEnabled());
        EXPECT_TRUE(item(*controller, WindowAction::zoomOut)->isEnabled());

        // The window validates again by itself when the magnification arrives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !scroll->isAnimatingMagnification(); }, 3000));
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(scroll->magnification(), c.to);
        // The test does not call update() after the wait, so a cleared flag means that the pass
        // has already run from the event loop. The segment states below rely on that.
        EXPECT_FALSE(controller->validation()->needsUpdate());
        EXPECT_EQ(segments(zoom), c.ended);
        EXPECT_TRUE(item(*controller, WindowAction::zoomIn)->isEnabled());
        EXPECT_TRUE(item(*controller, WindowAction::zoomOut)->isEnabled());
    }
}

TEST_F(WindowCommandsTest, TheViewsModesAreCheckedBeforeADocumentArrives) {
    // Built directly and not through open(), because no data provider may be set: the modes have
    // to be readable from the view alone.
    PDFWindowController controller(std::function<void()>{},
                                   PDFWindowController::Environment{executor_, &center_});
    ImageFieldView* const view = controller.window().imageFieldView();
    view->setFitToWindow(true);
    view->setLayoutMode(ImageFieldLayoutModeContinuous);
    // The pair holds the enabled state and then the check mark. validateMenuItem() is asked
    // directly, so no window has to be shown and no validation pass has to run.
    EXPECT_EQ(controller.validateMenuItem(WindowAction::toggleAutoFitMode),
              (qm::MenuItemValidation{true, true}));
    EXPECT_EQ(controller.validateMenuItem(WindowAction::singlePageContinuousLayout),
              (qm::MenuItemValidation{true, true}));
    // Still enabled, but unchecked: the view is in the continuous layout, and this item stands for
    // the paged one.
    EXPECT_EQ(controller.validateMenuItem(WindowAction::singlePageLayout),
              (qm::MenuItemValidation{true, false}));
    // Without pages there is nowhere to move.
    EXPECT_FALSE(controller.validateMenuItem(WindowAction::goToNextPage).enabled);
    EXPECT_FALSE(controller.validateMenuItem(WindowAction::goToPreviousPage).enabled);
}

TEST_F(WindowCommandsTest, ZoomToFitFitsOnceWhileFitModeRefitsOnEveryResize) {
    for (const WindowAction layout :
         {WindowAction::singlePageLayout, WindowAction::singlePageContinuousLayout}) {
        SCOPED_TRACE(qm::windowActionName(layout));
        const auto controller = open();
        controller->perform(layout);
        qm::MagnifyingScrollView* const scroll = controller->scrollView();
        ImageFieldView* const view = controller->imageFieldView();
        QMainWindow& window = controller->window();

        controller->perform(WindowAction::zoomToFit);
        settle(*controller);
        const double fitted = scroll->magnification();
        // A fit that happened to land on the opening magnification of 1.0 could not be told apart
        // from no fit at all.
        EXPECT_NE(fitted, 1.0);
        EXPECT_EQ(controller->targetMagnification(), fitted);
        EXPECT_FALSE(view->fitToWindow());
        EXPECT_FALSE(item(*controller, WindowAction::toggleAutoFitMode)->isChecked());
        // Growing the window shows that a single fit is not repeated. It also leaves more room,
        // which is why the fit mode below must arrive at a larger magnification than this fit.
        window.resize(window.width() + 240, window.height() + 160);
        settle(*controller);
        EXPECT_EQ(scroll->magnification(), fitted);

        controller->perform(WindowAction::toggleAutoFitMode);
        settle(*controller);
        EXPECT_TRUE(view->fitToWindow());
        EXPECT_TRUE(item(*controller, WindowAction::toggleAutoFitMode)->isChecked());
        const double refitted = scroll->magnification();
        EXPECT_GT(refitted, fitted);
        // A fit sets the target as well. If the target kept an older value, the toolbar segments,
        // which follow it, would be enabled for the wrong magnification.
        EXPECT_EQ(controller->targetMagnification(), refitted);
        // Shrinking by more than the window grew makes the refit visible as a smaller
        // magnification, without any further command.
        window.resize(window.width() - 300, window.height() - 200);
        settle(*controller);
        const double shrunk = scroll->magnification();
        EXPECT_LT(shrunk, refitted);

        // Turning the mode off keeps the magnification.
        controller->perform(WindowAction::toggleAutoFitMode);
        settle(*controller);
        EXPECT_FALSE(view->fitToWindow());
        EXPECT_FALSE(item(*controller, WindowAction::toggleAutoFitMode)->isChecked());
        EXPECT_EQ(scroll->magnification(), shrunk);
        // The window returns to the size it had before the shrink. With the mode still on, the
        // magnification would go back up towards the earlier refit.
        window.resize(window.width() + 300, window.height() + 200);
        settle(*controller);
        EXPECT_EQ(scroll->magnification(), shrunk);
    }
}

TEST_F(WindowCommandsTest, AFitInTheContinuousLayoutLeavesNoHorizontalScroller) {
    struct Case {
        const char* name;
        WindowAction fit;
        double from;
    };
    // From a small magnification the column is shorter than the pane before the fit, so the
    // vertical scroller only appears with it.
    const Case cases[] = {
        {"zoom to fit from small", WindowAction::zoomToFit, 0.1},
        {"zoom to fit from large", WindowAction::zoomToFit, 3.0},
        {"fit mode from small", WindowAction::toggleAutoFitMode, 0.1},
        {"fit mode from large", WindowAction::toggleAutoFitMode, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto controller = open(12);
        controller->perform(WindowAction::singlePageContinuousLayout);
        qm::MagnifyingScrollView* const scroll = controller->scrollView();
        // Set after the change of layout, so that the fit starts from this row's magnification and
        // from the scrollers that belong to it.
        scroll->setMagnification(c.from);
        settle(*controller);

        controller->perform(c.fit);
        settle(*controller);

        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        // The range is checked besides the visibility: a maximum of 0 means there is nothing to
        // scroll to, even by wheel or by code.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        // The column fills the pane's width.
        const double column =
            controller->imageFieldView()->frameSize().width * scroll->magnification();
        // The viewport's width leaves out the vertical scroller. A fit measured against the full
        // pane would make the column too wide by the scroller and bring up the horizontal one. The
        // second check allows a gap of less than 2 pixels.
        EXPECT_LE(column, scroll->viewport()->width());
        EXPECT_GT(column, scroll->viewport()->width() - 2);
    }
}

TEST_F(WindowCommandsTest, APagedFitUsesThePaneTheScrollersLeave) {
    for (const WindowAction fit : {WindowAction::zoomToFit, WindowAction::toggleAutoFitMode}) {
        SCOPED_TRACE(qm::windowActionName(fit));
        // A tall page, so that both scrollers show before the fit.
        const auto controller = openBytes(qm::test::buildPdf({{qm::RectD{0, 0, 200, 400}}}));
        qm::MagnifyingScrollView* const scroll = controller->scrollView();
        // At 6.0 the page measures 1200 by 2400, more than the 900 by 700 window in both
        // directions, so both scrollers are needed.
        scroll->setMagnification(6.0);
        settle(*controller);
        ASSERT_TRUE(scroll->horizontalScrollBar()->isVisible());
        ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());

        controller->perform(fit);
        settle(*controller);

        // Both scrollers go away with the fit, so the room they took has to count as free.
        // Measuring the pane while they still show would leave a gap on both axes, and the page
        // would touch neither side.
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        const qm::SizeD page = controller->imageFieldView()->frameSize();
        const double m = scroll->magnification();
        // What is left of the pane on each axis once the page is drawn at the fitted
        // magnification. Half a pixel below zero is accepted as rounding; more would mean that the
        // page does not fit.
        const double widthLeft = scroll->viewport()->width() - page.width * m;
        const double heightLeft = scroll->viewport()->height() - page.height * m;
        EXPECT_GE(widthLeft, -0.5);
        EXPECT_GE(heightLeft, -0.5);
        // The page touches the pane on one side.
        EXPECT_LT(std::min(widthLeft, heightLeft), 1.0);
    }
}

TEST_F(WindowCommandsTest, LayoutCommandsSetTheLayoutAndItsCheckMark) {
    struct Case {
        WindowAction command;
        int mode;
        bool twoPage;
    };
    // The rows run on one window, and each asks for a layout different from the one before it.
    // Single page comes last, so that it has to undo a two-page continuous layout.
    const Case cases[] = {
        {WindowAction::doublePageLayout, ImageFieldLayoutModePaged, true},
        {WindowAction::singlePageContinuousLayout, ImageFieldLayoutModeContinuous, false},
        {WindowAction::doublePageContinuousLayout, ImageFieldLayoutModeContinuous, true},
        {WindowAction::singlePageLayout, ImageFieldLayoutModePaged, false},
    };
    const WindowAction layouts[] = {
        WindowAction::singlePageLayout, WindowAction::singlePageContinuousLayout,
        WindowAction::doublePageLayout, WindowAction::doublePageContinuousLayout};
    const auto controller = open();
    const ImageFieldView* const view = controller->imageFieldView();
    const qm::DocumentToolbar& toolbar = controller->window().toolbar();
    for (const Case& c : cases) {
        SCOPED_TRACE(qm::windowActionName(c.command));
        controller->perform(c.command);
        settle(*controller);
        EXPECT_EQ(view->layoutMode(), c.mode);
        EXPECT_EQ(view->twoPage(), c.twoPage);
        ASSERT_NE(view->layout(), nullptr);
        // The computed layout is checked besides the view's setting, since a setting could change
        // without the pages being laid out again.
        EXPECT_EQ(view->layout()->two_page, c.twoPage);
        for (const WindowAction layout : layouts) {
            // Going through all four items shows that the check mark moves: the chosen layout has
            // it and the other three do not.
            EXPECT_EQ(item(*controller, layout)->isChecked(), layout == c.command)
                << qm::windowActionName(layout);
        }
        // Rotation only with one page at a time; the direction only with two.
        EXPECT_EQ(item(*controller, WindowAction::rotateSelectedPagesToLeft)->isEnabled(),
                  !c.twoPage);
        // The toolbar's rotate button must follow the same rule as the menu item, so both are read
        // after the same validation pass.
        EXPECT_EQ(toolbar.rotateRight()->isEnabledForSegment(0), !c.twoPage);
        EXPECT_EQ(item(*controller, WindowAction::rightToLeft)->isEnabled(), c.twoPage);
    }
}

TEST_F(WindowCommandsTest, CoverDirectionAndRotation) {
    const auto controller = open(5);
    ImageFieldView* const view = controller->imageFieldView();
    QAction* const cover = item(*controller, WindowAction::changeShowCover);
    QAction* const leftToRight = item(*controller, WindowAction::leftToRight);
    QAction* const rightToLeft = item(*controller, WindowAction::rightToLeft);

    // One page at a time: turning is allowed, the direction items are not.
    controller->perform(WindowAction::rotateSelectedPagesToRight);
    EXPECT_EQ(view->pageRotations().at(1), 90);
    controller->perform(WindowAction::rotateSelectedPagesToLeft);
    controller->perform(WindowAction::rotateSelectedPagesToLeft);
    // Angles wrap within a full turn: from 90, two turns to the left give -90, which is stored as
    // 270.
    EXPECT_EQ(view->pageRotations().at(1), 270);
    settle(*controller);
    EXPECT_FALSE(rightToLeft->isEnabled());
    EXPECT_TRUE(leftToRight->isChecked());
    // The command is sent although its item is disabled, as code other than the menu could do. The
    // direction must stay as it was, so the check cannot rest on the item alone.
    controller->perform(WindowAction::rightToLeft);
    EXPECT_EQ(view->pageDirection(), ImageFieldPageDirectionLeftToRight);

    controller->perform(WindowAction::doublePageLayout);
    settle(*controller);
    controller->perform(WindowAction::rotateSelectedPagesToRight);
    // The page keeps the 270 from before. A turn carried out here would have brought it round to
    // 0.
    EXPECT_EQ(view->pageRotations().at(1), 270);

    controller->perform(WindowAction::rightToLeft);
    settle(*controller);
    EXPECT_EQ(view->pageDirection(), ImageFieldPageDirectionRightToLeft);
    EXPECT_TRUE(rightToLeft->isChecked());
    EXPECT_FALSE(leftToRight->isChecked());
    // Right to left puts the first page of the spread on the right.
    ASSERT_NE(view->secondLayer(), nullptr);
    // Compares where the two layers really lie, so a direction that was stored but not used in the
    // layout would fail.
    EXPECT_GT(view->firstLayer()->position.x, view->secondLayer()->position.x);
    controller->perform(WindowAction::leftToRight);
    settle(*controller);
    EXPECT_EQ(view->pageDirection(), ImageFieldPageDirectionLeftToRight);
    EXPECT_TRUE(leftToRight->isChecked());
    // Going back to left to right must swap the layers again, so the first page now has the
    // smaller x.
    EXPECT_LT(view->firstLayer()->position.x, view->secondLayer()->position.x);

    EXPECT_FALSE(cover->isChecked());
    controller->perform(WindowAction::changeShowCover);
    settle(*controller);
    EXPECT_TRUE(view->hasCover());
    EXPECT_TRUE(cover->isChecked());
    // With a cover the first page stands alone.
    EXPECT_EQ(view->secondPDFPage(), 0u);
    controller->perform(WindowAction::changeShowCover);
    settle(*controller);
    EXPECT_FALSE(view->hasCover());
    EXPECT_FALSE(cover->isChecked());
    // Without a cover, pages 1 and 2 share the first spread again. A second page of 0, as above,
    // means that the spread has none.
    EXPECT_EQ(view->secondPDFPage(), 2u);
}

TEST_F(WindowCommandsTest, DragModeSwitchesTheButtonImageAndNeedsScrollers) {
    const auto controller = open();
    const ImageFieldInteraction* const interaction = controller->interaction();
    qm::SegmentedControl* const button = controller->window().toolbar().dragModeButton();
    QAction* const drag = item(*controller, WindowAction::toggleMouseMoveMode);
    settle(*controller);
    // The toggle needs something to scroll. The opening magnification gives that, and the rest of
    // the test would prove nothing without it.
    ASSERT_TRUE(interaction->canDragMove());
    EXPECT_TRUE(drag->isEnabled());
    EXPECT_EQ(button->imageName(0), QStringLiteral("TB_move"));

    // The mode is turned on through the toolbar and off through the command below, which shows
    // that both act on one state and that the button image and the check mark follow it either
    // way.
    button->click(0);
    settle(*controller);
    EXPECT_TRUE(interaction->dragMode());
    EXPECT_EQ(button->imageName(0), QStringLiteral("TB_move_On"));
    EXPECT_TRUE(drag->isChecked());

    controller->perform(WindowAction::toggleMouseMoveMode);
    settle(*controller);
    EXPECT_FALSE(interaction->dragMode());
    EXPECT_EQ(button->imageName(0), QStringLiteral("TB_move"));
    EXPECT_FALSE(drag->isChecked());

    // Page by page in fit mode nothing scrolls, so there is nothing to drag.
    controller->perform(WindowAction::toggleAutoFitMode);
    settle(*controller);
    ASSERT_FALSE(interaction->canDragMove());
    EXPECT_FALSE(drag->isEnabled());
    EXPECT_FALSE(button->isEnabledForSegment(0));
    // Sent although the item is disabled: the command itself must refuse, or the mode would turn
    // on with nothing to drag.
    controller->perform(WindowAction::toggleMouseMoveMode);
    EXPECT_FALSE(interaction->dragMode());
}

TEST_F(WindowCommandsTest, ThePageJumpSheetGoesOnlyToPagesOfTheDocument) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t page;
    };
    // The window starts on page 3, so an expected 3 means the input led nowhere. Leading spaces
    // are skipped and digits count up to the first other character, so "12abc" gives 12. A number
    // past the last page is refused and not lowered to it: 13 stays on 3. The row with false
    // presses Cancel, which drops a valid 5.
    const Case cases[] = {
        {"0", true, 3},      {"", true, 3},   {"abc", true, 3},         {"13", true, 3},
        {"12abc", true, 12}, {" 7", true, 7}, {"99999999999", true, 3}, {"-2", true, 3},
        {"5", false, 3},     {"1", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto controller = open(12);
        // The view counts pages from 0 and the controller from 1, so index 2 is page 3.
        controller->imageFieldView()->updateCurrentPage(2);
        ASSERT_EQ(controller->currentPage(), 3u);
        settle(*controller);

        controller->perform(WindowAction::showPageJumpSheet);
        PageNumberInputPanel* const panel = controller->pageJumpCommands()->pageNumberInputPanel();
        ASSERT_NE(panel, nullptr);
        // perform() comes back with the sheet still open, so the sheet does not block and the test
        // can fill it in.
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        EXPECT_EQ(panel->parentWidget(), &controller->window());
        panel->pageText()->setText(QString::fromUtf8(c.text));
        // A real click goes through the button's own signal, so the connection to the sheet's
        // handler is tested as well.
        QTest::mouseClick(c.ok ? panel->okButton() : panel->cancelButton(), Qt::LeftButton);
        QCoreApplication::processEvents();

        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(controller->currentPage(), c.page);
    }
}

TEST_F(WindowCommandsTest, TheToolbarFieldGoesToTheTypedPageOrTheLast) {
    struct Case {
        const char* text;
        std::uint64_t page;
    };
    // Unlike the sheet, the field lowers a number past the end to the last page: 13 and
    // 99999999999 both go to 12. Zero, negative numbers, empty text and letters leave the window
    // on page 3, and "8th" is read as 8.
    const Case cases[] = {
        {"5", 5},  {"12", 12}, {"13", 12}, {"99999999999", 12}, {"0", 3},
        {"-4", 3}, {"", 3},    {"x", 3},   {"8th", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto controller = open(12);
        controller->imageFieldView()->updateCurrentPage(2);
        QLineEdit* const field = controller->window().toolbar().pageNumberField();
        ASSERT_FALSE(field->isReadOnly());
        field->setFocus();
        // The field already shows the current page. Without the selection, typed digits would be
        // added to that number instead of replacing it.
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(c.text));
        // Typing an empty string sends no key and would leave the old number in place, so
        // Backspace deletes the selection to make the field really empty.
        if (*c.text == '\0') {
            QTest::keyClick(field, Qt::Key_Backspace);
        }
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(controller->currentPage(), c.page);
        // The field shows the page shown, also after a number that went nowhere.
        EXPECT_EQ(field->text(), QString::number(c.page));
    }
}

// A document without pages has no page to show the number of: the field stays empty whatever is
// typed into it, and the page-jump sheet goes nowhere.
TEST_F(WindowCommandsTest, APagelessDocumentShowsAnEmptyPageField) {
    const auto controller = open(0);
    ASSERT_EQ(controller->documentWrapper()->pages(), 0);
    QLineEdit* const field = controller->window().toolbar().pageNumberField();
    // A null QString compares equal to an empty one, so this checks for no text at all.
    EXPECT_EQ(field->text(), QString());
    for (const char* typed : {"1", "3", "x"}) {
        SCOPED_TRACE(typed);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(typed));
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(field->text(), QString());
    }
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("2"));
    // Leaves the field without pressing Return: losing the keyboard must clear the typed number
    // just as entering it does.
    controller->imageFieldView()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), QString());
    // Moving commands have no page to go to here, and they must not put a number such as 0 or 1
    // into the field.
    for (const WindowAction action : {WindowAction::goToNextPage, WindowAction::goBackHistory}) {
        controller->perform(action);
        EXPECT_EQ(field->text(), QString());
    }
}

TEST_F(WindowCommandsTest, TheToolbarFieldFollowsThePageAfterATypedJump) {
    const auto controller = open(12);
    QLineEdit* const field = controller->window().toolbar().pageNumberField();
    field->setFocus();
    QCoreApplication::processEvents();
    // Without the keyboard in the field at this point, the later check that it has left would pass
    // for the wrong reason.
    ASSERT_TRUE(field->hasFocus());
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("10"));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(controller->currentPage(), 10u);
    // The keyboard goes back to the page view.
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(controller->imageFieldView()->hasFocus());

    struct Step {
        WindowAction action;
        std::uint64_t page;
    };
    // Stepping to the next page is recorded in the history like a jump. After 1, 10 and 11, going
    // back gives 10 and then 1, and going forward returns to 10.
    const Step steps[] = {
        {WindowAction::goToNextPage, 11},    {WindowAction::goBackHistory, 10},
        {WindowAction::goBackHistory, 1},    {WindowAction::goForwardHistory, 10},
        {WindowAction::goToPreviousPage, 9},
    };
    for (const Step& step : steps) {
        controller->perform(step.action);
        QCoreApplication::processEvents();
        // Stops at the first wrong page, because each step starts from the page that the one
        // before it reached.
        ASSERT_EQ(controller->currentPage(), step.page);
        EXPECT_EQ(field->text(), QString::number(step.page));
    }

    // A field that holds the keyboard but no typing still follows the page; a number being
    // typed is left alone until it is entered or the field is left.
    field->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    // The steps above ended on page 9, so this moves to 10.
    controller->perform(WindowAction::goToNextPage);
    EXPECT_EQ(field->text(), QStringLiteral("10"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("3"));
    // The page moves on to 11 while the field keeps the typed 3: the update must not overwrite a
    // number the user has not finished.
    controller->perform(WindowAction::goToNextPage);
    EXPECT_EQ(controller->currentPage(), 11u);
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    controller->imageFieldView()->setFocus();
    QCoreApplication::processEvents();
    // Leaving the field drops the typed 3 without going there; only Return makes the jump.
    EXPECT_EQ(controller->currentPage(), 11u);
    EXPECT_EQ(field->text(), QStringLiteral("11"));
}

TEST_F(WindowCommandsTest, HistoryFollowsJumpsAndLinks) {
    const auto controller = open(12);
    QLineEdit* const field = controller->window().toolbar().pageNumberField();
    field->setText(QStringLiteral("5"));
    // Emitting the signal after setText() runs the field's handler without the keyboard, so this
    // test does not depend on focus.
    emit field->returnPressed();
    controller->perform(WindowAction::showPageJumpSheet);
    PageNumberInputPanel* const panel = controller->pageJumpCommands()->pageNumberInputPanel();
    panel->pageText()->setText(QStringLiteral("9"));
    // Calls the OK handler directly; the click on the button is covered by the test of the sheet.
    panel->didPushOK();
    LinkAnnotation link;
    link.page = 2;
    controller->interaction()->handleLink(link);
    ASSERT_EQ(controller->currentPage(), 2u);
    // The visits were 1, 5, 9 and then 2. The list holds the pages left behind, the oldest first,
    // and not the current one.
    EXPECT_EQ(controller->backHistory(), (std::deque<std::uint64_t>{1, 5, 9}));

    controller->perform(WindowAction::goBackHistory);
    EXPECT_EQ(controller->currentPage(), 9u);
    controller->perform(WindowAction::goBackHistory);
    EXPECT_EQ(controller->currentPage(), 5u);
    controller->perform(WindowAction::goForwardHistory);
    EXPECT_EQ(controller->currentPage(), 9u);
    EXPECT_EQ(controller->backHistory(), (std::deque<std::uint64_t>{1, 5}));
    // Going back twice from 2 put 2 and then 9 on the forward list. Going forward once took 9 off
    // again and left 2.
    EXPECT_EQ(controller->forwardHistory(), (std::deque<std::uint64_t>{2}));

    // A jump after going back empties the forward list.
    field->setText(QStringLiteral("11"));
    emit field->returnPressed();
    // The jump from 9 to 11 adds 9 to the back list, as any jump does.
    EXPECT_EQ(controller->backHistory(), (std::deque<std::uint64_t>{1, 5, 9}));
    EXPECT_TRUE(controller->forwardHistory().empty());
}

TEST_F(WindowCommandsTest, BackWorksAHundredTimesAfterTheHundredAndFirstEntry) {
    const auto controller = open(10);
    // The index changes by 3 modulo 10 on every round, so it never repeats the page just shown and
    // each call is a real move: pages 4, 7, 10, 3 and so on. That makes 101 entries for a list
    // that keeps 100.
    for (int i = 1; i <= 101; ++i) {
        controller->interaction()->showPage((i * 3) % 10);
    }
    ASSERT_EQ(controller->backHistory().size(), PDFWindowController::kMaxHistory);
    // The first page, left first, went out.
    EXPECT_EQ(controller->backHistory().front(), 4u);
    int moves = 0;
    while (controller->canGoBack()) {
        // Read before the command, which takes this entry off the list.
        const std::uint64_t expected = controller->backHistory().back();
        controller->perform(WindowAction::goBackHistory);
        ASSERT_EQ(controller->currentPage(), expected);
        ++moves;
    }
    EXPECT_EQ(moves, 100);
    // Each move back puts the page it leaves on the forward list, so 100 moves fill that list
    // exactly to its limit.
    EXPECT_EQ(controller->forwardHistory().size(), PDFWindowController::kMaxHistory);
}

TEST_F(WindowCommandsTest, ShortcutsReachTheCommands) {
    struct Case {
        QKeyCombination keys;
        double from;
        double to;
        bool sheet;
    };
    // Equal zooms in just as Plus does. The last row opens the sheet and must leave the
    // magnification at 2.0.
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_Plus, 1.0, 1.5, false},   {Qt::CTRL | Qt::Key_Equal, 1.0, 1.5, false},
        {Qt::CTRL | Qt::Key_Minus, 1.0, 0.75, false}, {Qt::CTRL | Qt::Key_0, 2.0, 1.0, false},
        {Qt::CTRL | Qt::Key_G, 2.0, 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.keys).toString().toStdString());
        const auto controller = open();
        // Only the shown magnification is set and the target is left alone, which is enough
        // because the zoom commands step from the shown one.
        controller->scrollView()->setMagnification(c.from);
        settle(*controller);
        // The keys go to the window and not to a child, and they reach the shortcuts because
        // openBytes() has made the window active.
        QTest::keyClick(&controller->window(), c.keys.key(), c.keys.keyboardModifiers());
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(controller->scrollView()->magnification(), c.to);
        // Checked in the zoom rows too, where the sheet has not been opened, so the panel must
        // already exist there.
        EXPECT_EQ(controller->pageJumpCommands()->pageNumberInputPanel()->isVisible(), c.sheet);
    }
}

}  // namespace
