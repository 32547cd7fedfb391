/*
 * Exercises the side container widget with synthetic mouse events and records what it posts to a
 * private notification center. Presses on the bar either switch between the outline and thumbnail
 * modes or start a handle drag, and both paths end in notifications that the fixture collects in
 * order. Content views are created by the tests and lent to the container. Positions assume the
 * 200 by 500 size set in SetUp, where the bar starts at y 477.
 */
#include "application/sidebar/side_container_view.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "support/qt_application.h"

namespace {

struct Posted {
    std::string name;
    const void* object;
    // Empty when the notification carried no delta, which is different from a delta of 0.
    std::optional<double> delta;
};

class SideContainerViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(200, 500);
        for (const char* name :
             {"SideContainerHandleWillStartResize", "SideContainerHandleDidResize",
              "SideContainerHandleDidEndResize", "SideContainerTOCViewDidShow"}) {
            tokens.push_back(center.addObserver(name, nullptr, [this](const qm::Notification& n) {
                std::optional<double> delta;
                if (const auto found = n.userInfo.find("delta"); found != n.userInfo.end()) {
                    // The any_cast needs the value stored as exactly a double; an int or float
                    // would throw.
                    delta = std::any_cast<double>(found->second);
                }
                posted.push_back({n.name, n.object, delta});
            }));
        }
    }

    // Sends the event directly to the view, without the window system. As in Qt's own events, a
    // move names no causing button but lists the held ones, and a release no longer lists the
    // button let go. With the default argument, even a plain move reports the left button as held.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, view.mapTo(view.window(), at), view.mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const Posted& p : posted) {
            result.push_back(p.name);
        }
        return result;
    }

    // The application exists before any widget.
    QApplication& app = qm::test::ensureApplication();
    // Declared before the view and the tokens, so it is destroyed after both; the view is given
    // its address.
    qm::NotificationCenter center;
    SideContainerView view{nullptr, &center};
    std::vector<qm::ObserverToken> tokens;
    std::vector<Posted> posted;
};

TEST_F(SideContainerViewTest, StartsInThumbnailModeWithContentAboveTheBar) {
    QWidget toc;
    QWidget thumbnails;
    view.setTOCView(&toc);
    view.setThumbnailView(&thumbnails);
    EXPECT_TRUE(view.isThumbnailMode());
    EXPECT_EQ(view.contentFrame(), QRect(0, 0, 200, 477));
    EXPECT_EQ(toc.parentWidget(), &view);
    EXPECT_EQ(thumbnails.geometry(), QRect(0, 0, 200, 477));
    // isHidden tells the explicit state of the widget itself. isVisible would be false for both
    // here, because the container has not been shown yet.
    EXPECT_TRUE(toc.isHidden());
    EXPECT_FALSE(thumbnails.isHidden());

    // Qt holds back the resize event of a hidden widget until it is shown, so the container must
    // be showing for the new size to be laid out at once. The content height becomes 400 - 23 =
    // 377, for the hidden outline view too.
    view.show();
    view.resize(300, 400);
    EXPECT_EQ(toc.geometry(), QRect(0, 0, 300, 377));
    EXPECT_EQ(thumbnails.geometry(), QRect(0, 0, 300, 377));
    // The content views belong to the test; take them back before they go.
    view.setTOCView(nullptr);
    view.setThumbnailView(nullptr);
    EXPECT_EQ(toc.parentWidget(), nullptr);
}

// Only the change from thumbnails to the outline posts. Asking for the current mode, or going back
// to thumbnails, stays silent.
TEST_F(SideContainerViewTest, ModeSwitchesPostOnlyWhenTheOutlineAppears) {
    QWidget toc;
    QWidget thumbnails;
    view.setTOCView(&toc);
    view.setThumbnailView(&thumbnails);

    view.showThumbnailView();  // already shown
    EXPECT_TRUE(posted.empty());

    view.showTOCView();
    EXPECT_FALSE(view.isThumbnailMode());
    EXPECT_FALSE(toc.isHidden());
    EXPECT_TRUE(thumbnails.isHidden());
    ASSERT_EQ(names(), std::vector<std::string>{"SideContainerTOCViewDidShow"});
    EXPECT_EQ(posted[0].object, &view);

    view.showTOCView();  // already shown
    EXPECT_EQ(posted.size(), 1U);

    view.showThumbnailView();
    EXPECT_TRUE(view.isThumbnailMode());
    EXPECT_TRUE(toc.isHidden());
    EXPECT_FALSE(thumbnails.isHidden());
    EXPECT_EQ(posted.size(), 1U);

    // A view attached in outline mode starts shown, the other hidden.
    view.showTOCView();
    QWidget laterThumbnails;
    // Replacing a content view must also release the old one, which loses its parent.
    view.setThumbnailView(&laterThumbnails);
    EXPECT_TRUE(laterThumbnails.isHidden());
    EXPECT_EQ(thumbnails.parentWidget(), nullptr);
    view.setTOCView(nullptr);
    view.setThumbnailView(nullptr);
}

// The mode changes even with no outline view attached, but since nothing appeared, nothing is
// posted.
TEST_F(SideContainerViewTest, NoOutlineViewSwitchesWithoutPosting) {
    view.showTOCView();
    EXPECT_FALSE(view.isThumbnailMode());
    EXPECT_TRUE(posted.empty());
}

TEST_F(SideContainerViewTest, ButtonClicksSwitchModes) {
    QWidget toc;
    view.setTOCView(&toc);
    // At this size the outline button covers x 142 to 175 and the thumbnail button x 109 to 142.
    mouse(QEvent::MouseButtonPress, {150, 490});  // outline button
    mouse(QEvent::MouseButtonRelease, {150, 490});
    EXPECT_FALSE(view.isThumbnailMode());
    EXPECT_EQ(names(), std::vector<std::string>{"SideContainerTOCViewDidShow"});

    mouse(QEvent::MouseButtonPress, {120, 490});  // thumbnail button
    mouse(QEvent::MouseButtonRelease, {120, 490});
    EXPECT_TRUE(view.isThumbnailMode());

    mouse(QEvent::MouseButtonPress, {60, 490});   // bare bar
    mouse(QEvent::MouseButtonPress, {150, 100});  // content area
    EXPECT_TRUE(view.isThumbnailMode());
    EXPECT_EQ(posted.size(), 1U);
    view.setTOCView(nullptr);
}

// Each delta is the distance from the x of the press, not from the previous move: 48 - 8 = 40,
// then -12.5 - 8 = -20.5, where step by step it would be -60.5. The change of y to 300 has no
// effect, and the drag goes on outside the handle and even left of the view.
TEST_F(SideContainerViewTest, HandleDragPostsDeltasFromWhereItBegan) {
    mouse(QEvent::MouseMove, {50, 100});
    EXPECT_NE(view.cursor().shape(), Qt::SizeHorCursor);
    mouse(QEvent::MouseMove, {8, 490});
    EXPECT_EQ(view.cursor().shape(), Qt::SizeHorCursor);

    mouse(QEvent::MouseButtonPress, {8, 490});
    EXPECT_TRUE(view.isHandleDragging());
    mouse(QEvent::MouseMove, {48, 300});
    mouse(QEvent::MouseMove, {-12.5, 490});
    mouse(QEvent::MouseButtonRelease, {-12.5, 490});
    EXPECT_FALSE(view.isHandleDragging());

    ASSERT_EQ(names(), (std::vector<std::string>{
                           "SideContainerHandleWillStartResize", "SideContainerHandleDidResize",
                           "SideContainerHandleDidResize", "SideContainerHandleDidEndResize"}));
    EXPECT_EQ(posted[1].delta, 40.0);
    EXPECT_EQ(posted[2].delta, -20.5);
    EXPECT_FALSE(posted[0].delta.has_value());

    // Moves and releases without a drag post nothing.
    mouse(QEvent::MouseMove, {100, 100});
    mouse(QEvent::MouseButtonRelease, {100, 100});
    EXPECT_EQ(posted.size(), 4U);
    EXPECT_NE(view.cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(SideContainerViewTest, PaintsTheBarWithTheModeImages) {
    const QImage thumbnailMode = view.grab().toImage();
    view.showTOCView();
    const QImage outlineMode = view.grab().toImage();
    // The bar is painted, and the two buttons change with the mode.
    EXPECT_NE(thumbnailMode.pixelColor(100, 490), view.palette().color(QPalette::Window));
    // The 66 by 23 area holds exactly the two buttons, 33 wide each.
    EXPECT_NE(thumbnailMode.copy(109, 477, 66, 23), outlineMode.copy(109, 477, 66, 23));
    EXPECT_EQ(thumbnailMode.copy(0, 0, 200, 400), outlineMode.copy(0, 0, 200, 400));
}

}  // namespace
