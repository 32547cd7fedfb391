/*
 * Checks how toolbar items turn the answers of a target into enabled and disabled segments of a
 * control. Each test builds a control and an item on it, calls validate() and reads the segments
 * back. An item asks the target for its own protocol and leaves the control as it is when the
 * target does not offer it. Validation happens on request, so changed answers show after the next
 * call.
 */
#include "application/toolbar/toolbar_items.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "support/qt_application.h"

namespace {

using qm::SegmentedControl;

// Everything is refused by default, so a case names the answers it grants and the rest stay false.
struct Answers {
    bool back = false;
    bool forward = false;
    bool enlarge = false;
    bool shrink = false;
    bool actual = false;
    bool rotate = false;
    bool previous = false;
    bool next = false;
};

// Answers every protocol.
class FullTarget final : public qm::BackAndForwardToolbarItemValidation,
                         public qm::ZoomToolbarItemValidation,
                         public qm::RotationToolbarItemValidation,
                         public qm::PreviousAndNextToolbarItemValidation {
  public:
    Answers answers;
    bool canGoBack() const override { return answers.back; }
    bool canGoForward() const override { return answers.forward; }
    bool canEnlarge() const override { return answers.enlarge; }
    bool canShrink() const override { return answers.shrink; }
    bool isActualScale() const override { return answers.actual; }
    bool canRotate() const override { return answers.rotate; }
    bool canMoveToPrevious() const override { return answers.previous; }
    bool canMoveToNext() const override { return answers.next; }
};

// Answers none of them.
class BareTarget final : public qm::ToolbarItemTarget {};

// Reads the whole control, so a test also notices a change to a segment that the item should have
// left alone.
std::vector<bool> enabledSegments(const SegmentedControl& control) {
    std::vector<bool> enabled;
    for (int i = 0; i < control.segmentCount(); ++i) {
        enabled.push_back(control.isEnabledForSegment(i));
    }
    return enabled;
}

class ToolbarItemsTest : public ::testing::Test {
  protected:
    // A control with every segment enabled, as a layout leaves it.
    static std::unique_ptr<SegmentedControl> control(int segments) {
        return std::make_unique<SegmentedControl>(segments);
    }

    // Qt needs the application before the first widget, and a member is initialised before the
    // test body makes one.
    [[maybe_unused]] QApplication& app_ = qm::test::ensureApplication();
};

TEST_F(ToolbarItemsTest, ZoomSegmentsFollowTheSegmentCount) {
    struct Case {
        int segments;
        Answers answers;
        std::vector<bool> expected;
    };
    // With three segments the order is shrink, not at actual scale, enlarge; with two it is
    // shrink, enlarge. A single segment is enabled when the scale is not the actual one, whatever
    // the other answers. In the first case enlarge alone is true, which gives false, true, true.
    const Case cases[] = {
        {3, {.enlarge = true, .shrink = false, .actual = false}, {false, true, true}},
        {3, {.enlarge = false, .shrink = true, .actual = true}, {true, false, false}},
        {2, {.enlarge = true, .shrink = false, .actual = true}, {false, true}},
        {2, {.enlarge = false, .shrink = true, .actual = false}, {true, false}},
        {1, {.enlarge = true, .shrink = true, .actual = true}, {false}},
        {1, {.enlarge = false, .shrink = false, .actual = false}, {true}},
        // Any count other than 2 or 3 touches segment 0 only.
        {4, {.enlarge = false, .shrink = false, .actual = true}, {false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        // A fresh target and control for each case, so that nothing is carried over from the one
        // before.
        FullTarget target;
        target.answers = c.answers;
        const auto view = control(c.segments);
        qm::ZoomToolbarItem item(view.get(), &target);
        item.validate();
        EXPECT_EQ(enabledSegments(*view), c.expected);
    }
}

// One target answers all four protocols with differing values, so an item that asked the wrong one
// would give another pattern.
TEST_F(ToolbarItemsTest, EachItemAsksItsOwnProtocol) {
    FullTarget target;
    target.answers = {
        .back = true, .forward = false, .rotate = false, .previous = false, .next = true};

    const auto history = control(2);
    qm::BackAndForwardToolbarItem(history.get(), &target).validate();
    // Segment 0 follows going back and segment 1 going forward; the page control below pairs
    // previous and next in the same way.
    EXPECT_EQ(enabledSegments(*history), (std::vector<bool>{true, false}));

    const auto pages = control(2);
    qm::PreviousAndNextToolbarItem(pages.get(), &target).validate();
    EXPECT_EQ(enabledSegments(*pages), (std::vector<bool>{false, true}));

    // Rotation touches segment 0 only.
    const auto rotation = control(2);
    qm::RotationToolbarItem(rotation.get(), &target).validate();
    EXPECT_EQ(enabledSegments(*rotation), (std::vector<bool>{false, true}));

    // Answers change: the next validation follows them.
    target.answers = {.back = false, .forward = true, .rotate = true};
    // The controls are reused with new items, so segment 0 has to go from enabled to disabled and
    // segment 1 the other way.
    qm::BackAndForwardToolbarItem(history.get(), &target).validate();
    EXPECT_EQ(enabledSegments(*history), (std::vector<bool>{false, true}));
    qm::RotationToolbarItem(rotation.get(), &target).validate();
    EXPECT_EQ(enabledSegments(*rotation), (std::vector<bool>{true, true}));
}

TEST_F(ToolbarItemsTest, ATargetWithoutTheProtocolChangesNothing) {
    BareTarget bare;
    for (qm::ToolbarItemTarget* target : {static_cast<qm::ToolbarItemTarget*>(&bare),
                                          static_cast<qm::ToolbarItemTarget*>(nullptr)}) {
        SCOPED_TRACE(target ? "other target" : "no target");
        const auto view = control(3);
        // A mixed state to start from: enabling everything or disabling everything by mistake
        // would both show in the result.
        view->setEnabled(false, 1);
        std::vector<std::unique_ptr<qm::ToolbarItem>> items;
        items.push_back(std::make_unique<qm::BackAndForwardToolbarItem>(view.get(), target));
        items.push_back(std::make_unique<qm::ZoomToolbarItem>(view.get(), target));
        items.push_back(std::make_unique<qm::RotationToolbarItem>(view.get(), target));
        items.push_back(std::make_unique<qm::PreviousAndNextToolbarItem>(view.get(), target));
        for (const auto& item : items) {
            // The four items share one control, so the single comparison below covers them
            // together.
            item->validate();
        }
        EXPECT_EQ(enabledSegments(*view), (std::vector<bool>{true, false, true}));
    }

    // An item whose control has gone validates nothing and does not fail.
    FullTarget target;
    auto view = control(2);
    qm::BackAndForwardToolbarItem item(view.get(), &target);
    // The item does not own its control. It has to learn that the control is gone, as seen in
    // view() turning null, instead of keeping a dangling pointer.
    view.reset();
    item.validate();
    EXPECT_EQ(item.view(), nullptr);
}

// Clicks come in two ways, through the segment's button and through the control by index; both
// respect the disabled state. Index 5 does not exist and is ignored, so one click out of four
// reaches the handler.
TEST_F(ToolbarItemsTest, ADisabledSegmentIgnoresClicks) {
    SegmentedControl control(2);
    std::vector<int> clicked;
    control.setHandler([&](int segment) { clicked.push_back(segment); });
    control.setEnabled(false, 0);
    control.segment(0)->click();
    control.segment(1)->click();
    control.click(0);
    control.click(5);
    EXPECT_EQ(clicked, (std::vector<int>{1}));
}

}  // namespace
