/*
 * Drives a scroll view through its public calls and through synthetic Qt events, and checks the
 * visible part of the document, the magnification and the signals that follow. The fixture fixes a
 * clip area of 400 by 300 over a document of 2000 by 2000, from which the expected numbers are
 * worked out. Tests about event routing put a recording widget inside the view and send events to
 * that widget, so what it ignores must travel up to the scroll view. Animations and delayed
 * signals need a turning event loop, which a polling helper supplies.
 */
#include "platform/magnifying_scroll_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QWheelEvent>

#include <memory>
#include <vector>

#include "support/qt_application.h"

namespace {

using namespace std::chrono_literals;
using qm::MagnifyingScrollView;
using qm::PointD;
using qm::RectD;
using qm::SizeD;

// A document view that takes the events it is told to and ignores the rest, as the page view
// ignores what it hands on to the scroll view.
class RecordingView : public QWidget {
  public:
    // Decides whether a wheel event stops at this widget or goes on to its parents.
    bool acceptWheel = false;
    int wheels = 0;
    int presses = 0;

  protected:
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->setAccepted(acceptWheel);
    }
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        // An ignored press is passed by Qt to the parent widget, which is how the scroll view gets
        // to see it.
        event->ignore();
    }
};

// Processes events until `done` or the timeout.
template <typename Predicate>
bool waitFor(Predicate done, std::chrono::milliseconds timeout = 3000ms) {
    QElapsedTimer timer;
    timer.start();
    // Each pass handles events for about 10 ms at most, so timers and queued calls can fire
    // between two looks at the condition.
    while (!done() && timer.elapsed() < timeout.count()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Asked once more, so a condition met during the last pass still counts; false means the time
    // ran out.
    return done();
}

// Gives each test a fresh view, already laid out at magnification 1 and scrolled to the document's
// start. The view is declared after the mouse device, so it is destroyed before the device its
// events refer to.
class MagnifyingScrollViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is made.
        qm::test::ensureApplication();
        view_ = std::make_unique<MagnifyingScrollView>();
        // Without a frame and scroll bars the clip area is the full widget, which keeps the
        // expected numbers simple.
        view_->setFrameShape(QFrame::NoFrame);
        view_->setHasHorizontalScroller(false);
        view_->setHasVerticalScroller(false);
        view_->resize(400, 300);
        // Laid out and sent events like a shown window, without a platform window.
        view_->setAttribute(Qt::WA_DontShowOnScreen);
        view_->show();
        QApplication::processEvents();
        // Later numbers rest on this size, so a mismatch ends the test here. At magnification 1
        // the largest origin is then (2000 - 400, 2000 - 300) = (1600, 1700).
        ASSERT_EQ(view_->clipFrameSize(), (SizeD{400, 300}));
        view_->setDocumentSize({2000, 2000});
    }

    // Turns a document point into viewport pixels, so that a test can tell whether a point stayed
    // put on screen during a zoom.
    PointD onScreen(PointD documentPoint) const {
        const QPointF p = view_->documentToViewport(documentPoint);
        return {p.x(), p.y()};
    }

    // Events carry this device rather than the process-wide default one, which would outlive
    // the test program's application object.
    const QPointingDevice mouse_{
        "test mouse",
        1,
        QInputDevice::DeviceType::Mouse,
        QPointingDevice::PointerType::Generic,
        QInputDevice::Capability::Position | QInputDevice::Capability::Scroll,
        1,
        3};
    std::unique_ptr<MagnifyingScrollView> view_;
};

TEST_F(MagnifyingScrollViewTest, ScrollingGoesThroughTheConstraint) {
    int boundsChanges = 0;
    QObject::connect(view_.get(), &MagnifyingScrollView::boundsChanged, [&] { ++boundsChanges; });
    // The origin keeps its fraction; it is not rounded to whole pixels.
    view_->scrollToPoint({500.25, 400.5});
    EXPECT_EQ(view_->clipBounds(), (RectD{500.25, 400.5, 400, 300}));
    EXPECT_EQ(boundsChanges, 1);
    // Scrolling to the current origin changes nothing, so no second signal may come.
    view_->scrollToPoint({500.25, 400.5});
    EXPECT_EQ(boundsChanges, 1);
    // The axes are limited separately: -20 rises to 0, and 5000 falls to 2000 - 300 = 1700.
    view_->scrollToPoint({-20, 5000});
    EXPECT_EQ(view_->clipBounds().origin, (PointD{0, 1700}));
    EXPECT_EQ(view_->documentVisibleRect(), (RectD{0, 1700, 400, 300}));
    EXPECT_EQ(view_->constrainScrollPoint({3000, -3}), (PointD{1600, 0}));

    // An emptied document pulls the origin back to the start and leaves nothing visible, although
    // the clip area keeps its size.
    view_->setDocumentSize({0, 0});
    EXPECT_EQ(view_->clipBounds().origin, (PointD{0, 0}));
    EXPECT_EQ(view_->documentVisibleRect(), RectD{});
}

TEST_F(MagnifyingScrollViewTest, ZoomAboutAPointKeepsTheAnchorFixed) {
    view_->scrollToPoint({500, 400});
    const PointD anchor{700, 500};
    const PointD before = onScreen(anchor);
    // At magnification 1 the screen position is the anchor less the origin: (700 - 500, 500 -
    // 400).
    ASSERT_EQ(before, (PointD{200, 100}));
    // The origin must become the anchor less the screen offset over the magnification: at 2.0 that
    // is 700 - 200 / 2 = 600 for x. These values keep the origin inside the document's limits; at
    // an edge the constraint would move the anchor.
    for (double m : {2.0, 0.75, 3.3}) {
        view_->setMagnification(m, anchor);
        EXPECT_EQ(view_->magnification(), m);
        EXPECT_NEAR(onScreen(anchor).x, before.x, 1e-9) << m;
        EXPECT_NEAR(onScreen(anchor).y, before.y, 1e-9) << m;
    }
    // The clip bounds are in document points, so zooming in makes them smaller while the widget
    // keeps its size.
    EXPECT_EQ(view_->clipBounds().size, (SizeD{400 / 3.3, 300 / 3.3}));

    // Without a point the centre of the clip area stays put.
    const RectD clip = view_->clipBounds();
    view_->setMagnification(1.0);
    EXPECT_NEAR(view_->clipBounds().midX(), clip.midX(), 1e-9);
    EXPECT_NEAR(view_->clipBounds().midY(), clip.midY(), 1e-9);

    // Limits hold and nonsense is refused.
    view_->setMagnification(100.0, anchor);
    // Too large a value is cut down to the limit of 6, whereas zero is refused and leaves the
    // magnification as it was.
    EXPECT_EQ(view_->magnification(), 6.0);
    view_->setMagnification(0.0, anchor);
    EXPECT_EQ(view_->magnification(), 6.0);
}

TEST_F(MagnifyingScrollViewTest, AnimatedZoomEndsExactlyOnItsTarget) {
    view_->scrollToPoint({500, 400});
    const PointD anchor{700, 500};
    std::vector<double> steps;
    QObject::connect(view_.get(), &MagnifyingScrollView::magnificationChanged,
                     [&](double m) { steps.push_back(m); });

    // Zero-length animation: the target at once, the completion from the event loop.
    view_->setMagnificationAnimationDuration(0ms);
    int completions = 0;
    view_->animateMagnification(1.7, anchor, [&] { ++completions; });
    EXPECT_EQ(view_->magnification(), 1.7);
    // The completion must not run inside the call itself, so a caller can finish its own work
    // first.
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));

    // A real animation passes through intermediate values and ends on the target.
    view_->setMagnificationAnimationDuration(120ms);
    // Drops the 1.7 of the first animation, so the list holds the steps of the second one alone.
    steps.clear();
    bool done = false;
    view_->animateMagnification(0.3, anchor, [&] { done = true; });
    EXPECT_TRUE(view_->isAnimatingMagnification());
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(view_->isAnimatingMagnification());
    EXPECT_EQ(view_->magnification(), 0.3);
    // The target by itself would be one step; two or more prove that the zoom passed through a
    // value in between.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.back(), 0.3);
    // Leaves out the last step, which is the target. The others must lie strictly between the
    // start and the target, so the zoom may neither overshoot nor report its starting value.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        EXPECT_GT(steps[i], 0.3);
        EXPECT_LT(steps[i], 1.7);
    }
    // The anchor is still at its first screen position: at 0.3 the origin is about (33.3, 166.7),
    // inside the document's limits.
    EXPECT_NEAR(onScreen(anchor).x, 200, 1e-6);
    EXPECT_NEAR(onScreen(anchor).y, 100, 1e-6);
    // The second animation must not call the first one's completion again.
    EXPECT_EQ(completions, 1);
}

TEST_F(MagnifyingScrollViewTest, InterruptedAnimationStillCompletes) {
    // Far longer than the wait below, so the first completion can only come from the interruption.
    view_->setMagnificationAnimationDuration(10s);
    int first = 0;
    int second = 0;
    view_->animateMagnification(4.0, {1000, 1000}, [&] { ++first; });
    ASSERT_TRUE(view_->isAnimatingMagnification());
    view_->setMagnificationAnimationDuration(0ms);
    view_->animateMagnification(2.0, {1000, 1000}, [&] { ++second; });
    // Both completions are due once, the interrupted one too; a caller waiting on it would
    // otherwise hang.
    ASSERT_TRUE(waitFor([&] { return first == 1 && second == 1; }));
    EXPECT_EQ(view_->magnification(), 2.0);
}

TEST_F(MagnifyingScrollViewTest, MagnifyToFitCentresTheRectangle) {
    view_->resize(900, 600);
    QApplication::processEvents();
    view_->magnifyToFitRect({500, 500, 600, 800});
    // The tighter side decides: 900 / 600 = 1.5 for the width, 600 / 800 = 0.75 for the height.
    EXPECT_EQ(view_->magnification(), 0.75);
    // 900 × 600 pixels at 0.75 are 1200 × 800 points, centred on the rectangle.
    EXPECT_EQ(view_->clipBounds(), (RectD{200, 500, 1200, 800}));

    // A whole document narrower than the clip area: the plain constraint pins it at the start.
    view_->setDocumentSize({600, 800});
    view_->magnifyToFitRect(view_->documentFrame());
    EXPECT_EQ(view_->magnification(), 0.75);
    // Centring would put the origin at 300 - 600 = -300, which the constraint raises to 0.
    EXPECT_EQ(view_->clipBounds(), (RectD{0, 0, 1200, 800}));
}

TEST_F(MagnifyingScrollViewTest, ScrollBarsMirrorTheOrigin) {
    view_->setHasHorizontalScroller(true);
    view_->setHasVerticalScroller(true);
    QApplication::processEvents();
    const SizeD frame = view_->clipFrameSize();
    // The bars must really take up room, or the ranges checked below would not show that the
    // reduced frame is used.
    ASSERT_LT(frame.width, 400);
    view_->setMagnification(1.5, {0, 0});
    view_->scrollToPoint({100, 200.4});
    QScrollBar* v = view_->verticalScrollBar();
    // The bars count in screen pixels: the document is 2000 * 1.5 = 3000 high, less the visible
    // height.
    EXPECT_EQ(v->maximum(), static_cast<int>(std::ceil(3000 - frame.height)));
    // Bars hold whole numbers, so 200.4 * 1.5 = 300.6 shows as 301.
    EXPECT_EQ(v->value(), 301);
    EXPECT_EQ(view_->horizontalScrollBar()->value(), 150);

    // Moving a bar moves that axis only; the other keeps its fractional origin.
    int boundsChanges = 0;
    QObject::connect(view_.get(), &MagnifyingScrollView::boundsChanged, [&] { ++boundsChanges; });
    view_->horizontalScrollBar()->setValue(300);
    // The moved axis becomes 300 / 1.5 = 200. Reading the untouched bar back would give 301 / 1.5,
    // about 200.67, and shift the page slightly.
    EXPECT_EQ(view_->clipBounds().origin, (PointD{200, 200.4}));
    EXPECT_EQ(boundsChanges, 1);
    v->setValue(v->maximum());
    // The bar's end must reach the document's end, with no strip left out of reach.
    EXPECT_NEAR(view_->clipBounds().maxY(), 2000, 1e-9);
}

TEST_F(MagnifyingScrollViewTest, ScrollersCanBeSwitched) {
    EXPECT_EQ(view_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    view_->setHasVerticalScroller(true);
    EXPECT_TRUE(view_->hasVerticalScroller());
    EXPECT_FALSE(view_->hasHorizontalScroller());
    EXPECT_EQ(view_->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(view_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MagnifyingScrollViewTest, WheelReachesTheDocumentViewFirst) {
    auto owned = std::make_unique<RecordingView>();
    // The scroll view takes ownership below, so the test keeps a plain pointer; it is valid as
    // long as the view holds the widget.
    RecordingView* document = owned.get();
    view_->setDocumentView(std::move(owned));
    EXPECT_EQ(document->parentWidget(), view_->viewport());
    EXPECT_EQ(document->size(), view_->viewport()->size());

    // Sends the event straight to the document view and returns after delivery. If it is ignored,
    // Qt offers it to the parents, the viewport first.
    const auto wheel = [&](QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent event(QPointF(50, 50), document->mapToGlobal(QPointF(50, 50)), QPoint(), angle,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false,
                          Qt::MouseEventNotSynthesized, &mouse_);
        QApplication::sendEvent(document, &event);
    };

    // Taken by the document view: no scrolling.
    document->acceptWheel = true;
    // An angle of -120 is one notch towards the document's end.
    wheel({0, -120});
    EXPECT_EQ(document->wheels, 1);
    EXPECT_EQ(view_->clipBounds().origin, (PointD{0, 0}));

    // Handed on: the scroll view scrolls by the wheel's lines of 20 points.
    document->acceptWheel = false;
    wheel({0, -120});
    EXPECT_EQ(document->wheels, 2);
    // With three lines a notch, for example, the origin goes to 60; the setting is read because it
    // can differ between systems.
    EXPECT_EQ(view_->clipBounds().origin.y, 20.0 * QApplication::wheelScrollLines());
}

TEST_F(MagnifyingScrollViewTest, ZoomWheelIsALiveMagnification) {
    auto owned = std::make_unique<RecordingView>();
    RecordingView* document = owned.get();
    view_->setDocumentView(std::move(owned));
    // A wheel has no event that ends a zoom, so the end comes after this much quiet time; it is
    // kept short for the test.
    view_->setLiveEventDelay(20ms);
    view_->scrollToPoint({500, 400});
    int started = 0;
    int ended = 0;
    QObject::connect(view_.get(), &MagnifyingScrollView::liveMagnifyStarted, [&] { ++started; });
    QObject::connect(view_.get(), &MagnifyingScrollView::liveMagnifyEnded, [&] { ++ended; });

    // Taken before the zoom: the document point under the pointer, which has to stay there.
    const PointD under = view_->viewportToDocument(QPointF(100, 80));
    for (int i = 0; i < 3; ++i) {
        QWheelEvent event(QPointF(100, 80), document->mapToGlobal(QPointF(100, 80)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false, Qt::MouseEventNotSynthesized, &mouse_);
        QApplication::sendEvent(document, &event);
    }
    // A wheel turned with Control held must be caught before the document view's own handler sees
    // it.
    EXPECT_EQ(document->wheels, 0);
    // Three notches in a row are one gesture, so the start is announced once and the end is still
    // pending.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_GT(view_->magnification(), 1.5);
    EXPECT_NEAR(onScreen(under).x, 100, 1e-9);
    EXPECT_NEAR(onScreen(under).y, 80, 1e-9);
    ASSERT_TRUE(waitFor([&] { return ended == 1; }));
    EXPECT_EQ(started, 1);
}

TEST_F(MagnifyingScrollViewTest, PinchIsALiveMagnification) {
    auto owned = std::make_unique<RecordingView>();
    RecordingView* document = owned.get();
    view_->setDocumentView(std::move(owned));
    view_->scrollToPoint({500, 400});
    int started = 0;
    int ended = 0;
    QObject::connect(view_.get(), &MagnifyingScrollView::liveMagnifyStarted, [&] { ++started; });
    QObject::connect(view_.get(), &MagnifyingScrollView::liveMagnifyEnded, [&] { ++ended; });
    const QPointF at(200, 100);
    const PointD under = view_->viewportToDocument(at);
    // Sends a two-finger gesture to the document view, which has no handler for it, so it has to
    // reach the scroll view another way.
    const auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, &mouse_, 2, at, at, document->mapToGlobal(at), value,
                                  QPointF(), 1);
        QApplication::sendEvent(document, &event);
    };
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.5);
    gesture(Qt::ZoomNativeGesture, 0.2);
    EXPECT_EQ(started, 1);
    // Each value is a relative change and they multiply: (1 + 0.5) * (1 + 0.2) = 1.8, not 1.7.
    EXPECT_DOUBLE_EQ(view_->magnification(), 1.8);
    EXPECT_NEAR(onScreen(under).x, 200, 1e-9);
    EXPECT_NEAR(onScreen(under).y, 100, 1e-9);
    EXPECT_EQ(ended, 0);
    // Unlike the wheel, a pinch says when it is over, so the end is announced at once, without a
    // wait.
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_EQ(ended, 1);
}

TEST_F(MagnifyingScrollViewTest, ClickAroundThePagesFocusesTheDocumentView) {
    auto owned = std::make_unique<RecordingView>();
    RecordingView* document = owned.get();
    document->setFocusPolicy(Qt::ClickFocus);
    view_->setDocumentView(std::move(owned));
    // The view must not have the focus there already, or the last check would prove nothing.
    ASSERT_NE(view_->focusWidget(), document);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), document->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, &mouse_);
    QApplication::sendEvent(document, &press);
    EXPECT_EQ(document->presses, 1);
    // focusWidget() is asked because it works without an active window, which this hidden view
    // does not have.
    EXPECT_EQ(view_->focusWidget(), document);
}

TEST_F(MagnifyingScrollViewTest, ResizeSignalsAndDebouncedEnd) {
    // Longer than the two resizes below should take, so that they count as one live resize.
    view_->setLiveEventDelay(150ms);
    int frames = 0;
    int ends = 0;
    QObject::connect(view_.get(), &MagnifyingScrollView::frameChanged, [&] { ++frames; });
    QObject::connect(view_.get(), &MagnifyingScrollView::liveResizeEnded, [&] { ++ends; });
    view_->resize(500, 350);
    QApplication::processEvents();
    view_->resize(520, 360);
    QApplication::processEvents();
    // The frame signal comes for each resize, while the end is held back until the size has
    // settled.
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(view_->clipBounds().size, (SizeD{520, 360}));
    ASSERT_TRUE(waitFor([&] { return ends >= 1; }));
    // Expected to time out: twice the delay passes without a second end.
    EXPECT_FALSE(waitFor([&] { return ends > 1; }, 300ms));
}

TEST_F(MagnifyingScrollViewTest, DocumentCursor) {
    auto owned = std::make_unique<RecordingView>();
    RecordingView* document = owned.get();
    view_->setDocumentView(std::move(owned));
    view_->setDocumentCursor(QCursor(Qt::OpenHandCursor));
    EXPECT_EQ(document->cursor().shape(), Qt::OpenHandCursor);
    // The cursor is set on the viewport as well as on the document view inside it.
    EXPECT_EQ(view_->viewport()->cursor().shape(), Qt::OpenHandCursor);
    view_->setDocumentCursor(std::nullopt);
    EXPECT_FALSE(view_->documentCursor());
    // Without a cursor of its own the widget goes back to inheriting one; a set arrow cursor would
    // leave this attribute on.
    EXPECT_FALSE(document->testAttribute(Qt::WA_SetCursor));
}

}  // namespace
