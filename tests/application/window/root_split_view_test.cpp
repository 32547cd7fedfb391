/*
 * Checks how a split view of a page pane and a side bar places its divider, on widgets that are
 * laid out but kept off screen. make() builds and shows a view, then the tests move the divider,
 * drag it, resize the view or hide the side bar and read the positions back. The remembered side
 * bar width is shared between views, so tests that use it depend on the order of hiding, setting
 * and showing.
 */
#include "application/window/root_split_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

#include "application/window/side_bar_width.h"
#include "application/window/split_view_rules.h"
#include "support/qt_application.h"

namespace {

using qm::RootSplitView;

class RootSplitViewTest : public ::testing::Test {
  protected:
    // The remembered width outlives a split view, so it is cleared before and after a test; 0
    // stands for nothing remembered.
    void SetUp() override { qm::setLastSideBarWidth(0); }
    void TearDown() override { qm::setLastSideBarWidth(0); }

    // A split view `width` wide, shown off screen, with both panes.
    static std::unique_ptr<RootSplitView> make(int width) {
        auto split = std::make_unique<RootSplitView>();
        split->setAttribute(Qt::WA_DontShowOnScreen);
        split->resize(width, 500);
        split->setPagePane(new QWidget);
        split->setSideBar(new QWidget);
        split->show();
        QCoreApplication::processEvents();
        return split;
    }

    static int sideWidth(const RootSplitView& split) { return split.sideBar()->width(); }

    QApplication& app_ = qm::test::ensureApplication();
};

TEST_F(RootSplitViewTest, TheSideBarOpensAtTheDefaultWidth) {
    const auto split = make(900);
    // The default width counts the handle too, so the bar itself is narrower by handleWidth().
    EXPECT_EQ(split->dividerPosition(), 900 - qm::split::kDefaultSideBarWidth);
    EXPECT_EQ(split->pagePane()->x(), 0);
    EXPECT_GT(split->sideBar()->x(), split->pagePane()->width());
}

TEST_F(RootSplitViewTest, AHandleDragMovesTheDividerFromWhereItBegan) {
    const auto split = make(900);
    split->setPositionOfDivider(600);
    ASSERT_EQ(split->dividerPosition(), 600);
    split->beginHandleDrag();
    // Intermediate positions do not matter: each delta counts from the start.
    for (const double delta : {5.0, -30.0, 90.0, 40.0}) {
        split->dragHandleBy(delta);
    }
    // 600 + 40 gives 640; adding up the four deltas would give 705.
    EXPECT_EQ(split->dividerPosition(), 640);
    EXPECT_EQ(sideWidth(*split), 900 - 640 - split->handleWidth());

    // The side bar keeps its minimum.
    split->dragHandleBy(500);
    EXPECT_EQ(sideWidth(*split), qm::split::kMinimumSideBarWidth);
    // A new drag starts from where the divider stopped, so -5 widens the bar at once instead of
    // first undoing the overshoot.
    split->beginHandleDrag();
    split->dragHandleBy(-5);
    EXPECT_EQ(sideWidth(*split), qm::split::kMinimumSideBarWidth + 5);
}

TEST_F(RootSplitViewTest, OnlyThePagePaneTakesAWidthChange) {
    const auto split = make(900);
    split->setPositionOfDivider(620);
    const int side = sideWidth(*split);
    for (const int width : {1200, 700, 1000}) {
        split->resize(width, 500);
        QCoreApplication::processEvents();
        EXPECT_EQ(sideWidth(*split), side) << width;
        // Bar and handle together keep 900 - 620 = 280, so at 1200 the divider stands at 920.
        EXPECT_EQ(split->dividerPosition(), width - side - split->handleWidth()) << width;
    }
}

TEST_F(RootSplitViewTest, HidingAndShowingRestoresTheWidthAcrossWindows) {
    const auto first = make(900);
    first->setPositionOfDivider(650);
    const int side = sideWidth(*first);
    int resized = 0;
    first->setSubviewsResizedHandler([&] { ++resized; });

    first->hideSideBar();
    EXPECT_TRUE(first->isSideBarHidden());
    EXPECT_EQ(qm::lastSideBarWidth(), 250);
    QCoreApplication::processEvents();
    // The page pane takes the whole width.
    EXPECT_EQ(first->pagePane()->width(), 900);
    EXPECT_GT(resized, 0);

    first->showSideBar();
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->isSideBarHidden());
    EXPECT_EQ(first->dividerPosition(), 650);
    EXPECT_EQ(sideWidth(*first), side);

    // Another window, of another width, shows its side bar at the width the first remembered.
    const auto second = make(1100);
    second->hideSideBar();
    // Set after hideSideBar(), which stores the view's own width and would overwrite it; 1100 -
    // 250 then gives 850.
    qm::setLastSideBarWidth(250);
    second->showSideBar();
    QCoreApplication::processEvents();
    EXPECT_EQ(second->dividerPosition(), 850);
}

TEST_F(RootSplitViewTest, ARememberedWidthThatNoLongerFitsIsClamped) {
    qm::setLastSideBarWidth(800);
    const auto split = make(900);
    split->hideSideBar();
    qm::setLastSideBarWidth(800);
    split->showSideBar();
    QCoreApplication::processEvents();
    // 900 - 800 would leave the page pane 100, less than its minimum, so the divider stops at that
    // minimum.
    EXPECT_EQ(split->dividerPosition(), qm::split::kMinimumPagePaneWidth);
}

}  // namespace
