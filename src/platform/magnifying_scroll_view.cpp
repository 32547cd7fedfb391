/*
 * Keeps a clip area over a document as an origin in document units and a magnification, both
 * changed in one place, commit(). Scroll bars, wheel, resizing, gestures, animation steps and
 * direct calls each propose an origin or a magnification; commit() passes the origin through the
 * clip constraint, mirrors the result into the scroll bars, repaints and then emits the change
 * signals. Magnifications are clamped to the limits before they get there. Calls that set a
 * magnification first stop a running animation, whose completion is then posted rather than lost.
 */
#include "platform/magnifying_scroll_view.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/scroll_view_geometry.h"

namespace qm {

namespace {
constexpr std::chrono::milliseconds kAnimationDuration{250};
constexpr std::chrono::milliseconds kLiveEventDelay{250};
// Given to both the scroll bars' single step and the wheel conversion, so the two agree on what a
// line is.
constexpr double kLineHeight = 20.0;
}  // namespace

MagnifyingScrollView::MagnifyingScrollView(QWidget* parent)
    : QAbstractScrollArea(parent), constraint_(std::make_unique<ClipViewConstraint>()) {
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    animation_.setDuration(static_cast<int>(kAnimationDuration.count()));
    // The state test matters because changing the duration or the curve can make a stopped
    // animation recompute its value, and the stored end points would then be stale.
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (animation_.state() == QAbstractAnimation::Running) {
            applyMagnification(
                interpolatedMagnification(animationFrom_, animationTo_, value.toDouble()),
                animationAnchor_);
        }
    });
    // Qt emits finished when the animation reaches its end, not when stop() is called, so
    // stopAnimation() has to post the completion itself.
    connect(&animation_, &QVariantAnimation::finished, this,
            &MagnifyingScrollView::finishAnimation);

    // Each event restarts these single-shot timers, so a burst of steps gives one "ended" signal
    // after the last of them.
    liveMagnifyTimer_.setSingleShot(true);
    liveMagnifyTimer_.setInterval(kLiveEventDelay);
    connect(&liveMagnifyTimer_, &QTimer::timeout, this, &MagnifyingScrollView::endLiveMagnify);
    liveResizeTimer_.setSingleShot(true);
    liveResizeTimer_.setInterval(kLiveEventDelay);
    connect(&liveResizeTimer_, &QTimer::timeout, this, &MagnifyingScrollView::liveResizeEnded);

    horizontalScrollBar()->setSingleStep(static_cast<int>(kLineHeight));
    verticalScrollBar()->setSingleStep(static_cast<int>(kLineHeight));
    applyScrollBarPolicies();
    syncScrollBars();
}

MagnifyingScrollView::~MagnifyingScrollView() {
    // A completion still waiting is dropped with the view.
    animation_.stop();
    // The view is a child of the viewport and is deleted later by the base class, so the filter
    // comes off while this object's members still exist.
    if (documentView_) {
        documentView_->removeEventFilter(this);
    }
}

// A null view just removes the current one. The old view is deleted at the end of the inner block,
// before the new one is installed, and documentView_ is cleared first so that nothing running
// during the deletion finds it.
void MagnifyingScrollView::setDocumentView(std::unique_ptr<QWidget> view) {
    if (documentView_) {
        documentView_->removeEventFilter(this);
        std::unique_ptr<QWidget> previous(documentView_.data());
        documentView_ = nullptr;
    }
    if (!view) {
        return;
    }
    // From here the viewport, its Qt parent, owns the view.
    documentView_ = view.release();
    documentView_->setParent(viewport());
    documentView_->setGeometry(viewport()->rect());
    documentView_->installEventFilter(this);
    // Changing a widget's parent hides it, so it has to be shown again.
    documentView_->show();
    applyDocumentCursor();
}

// Negative, infinite and NaN lengths become 0: (-5, 800) is stored as (0, 800). The commit then
// constrains the present origin again, as a smaller document may have left it outside.
void MagnifyingScrollView::setDocumentSize(SizeD size) {
    const auto sane = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    documentSize_ = {sane(size.width), sane(size.height)};
    commit(origin_, magnification_);
}

// constraint_ is kept non-null, since it is dereferenced without a test. The commit applies the
// new rules to the present position at once.
void MagnifyingScrollView::setClipConstraint(std::unique_ptr<ClipViewConstraint> constraint) {
    constraint_ = constraint ? std::move(constraint) : std::make_unique<ClipViewConstraint>();
    commit(origin_, magnification_);
}

PointD MagnifyingScrollView::constrainScrollPoint(PointD proposed) const {
    return constraint_->constrainScrollPoint(proposed, documentFrame(), clipBounds());
}

RectD MagnifyingScrollView::constrainBoundsRect(const RectD& proposed) const {
    return constraint_->constrainBoundsRect(proposed, documentFrame());
}

RectD MagnifyingScrollView::clipBounds() const {
    return clipBoundsFor(origin_, clipFrameSize(), magnification_);
}

RectD MagnifyingScrollView::documentVisibleRect() const {
    const RectD visible = clipBounds().intersection(documentFrame());
    return visible.isNull() ? RectD{} : visible;
}

SizeD MagnifyingScrollView::clipFrameSize() const {
    return {static_cast<double>(viewport()->width()), static_cast<double>(viewport()->height())};
}

SizeD MagnifyingScrollView::unobstructedClipFrameSize() const {
    const QSize size = maximumViewportSize();
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
}

double MagnifyingScrollView::verticalScrollerWidth() const {
    if (!hasVerticalScroller_) {
        return 0;
    }
    // As the scroll area lays the bar out; a bar drawn over the content takes nothing.
    QStyleOptionSlider option;
    option.initFrom(verticalScrollBar());
    const int overlap =
        style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, &option, verticalScrollBar());
    // A hint of 16 with an overlap of 4 takes 12 pixels; an overlap as wide as the bar or wider
    // takes 0. The hint also serves while the bar is hidden.
    return std::max(0, verticalScrollBar()->sizeHint().width() - overlap);
}

void MagnifyingScrollView::scrollToPoint(PointD origin) {
    commit(origin, magnification_);
}

// Unusable limits are ignored and the old pair stays; equal limits are accepted. The minimum must
// be above 0 because pixel positions are divided by the magnification.
void MagnifyingScrollView::setMagnificationLimits(double minimum, double maximum) {
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum > 0) || minimum > maximum) {
        return;
    }
    minMagnification_ = minimum;
    maxMagnification_ = maximum;
    // At 5 with new limits 0.5 to 4, this brings the view to 4 about its centre. When the present
    // value is within the limits a running animation goes on, and its steps are clamped to the new
    // limits.
    if (magnification_ < minimum || magnification_ > maximum) {
        setMagnification(magnification_);
    }
}

void MagnifyingScrollView::setMagnification(double magnification) {
    const RectD bounds = clipBounds();
    setMagnification(magnification, PointD{bounds.midX(), bounds.midY()});
}

void MagnifyingScrollView::setMagnification(double magnification, PointD anchor) {
    stopAnimation();
    applyMagnification(magnification, anchor);
}

void MagnifyingScrollView::animateMagnification(double magnification, PointD anchor,
                                                std::function<void()> completion) {
    // Stopping first posts the interrupted animation's completion ahead of this one's.
    stopAnimation();
    const auto target = clampMagnification(magnification, minMagnification_, maxMagnification_);
    // With no usable target, no duration or nothing to change, no animation runs, but the
    // completion is still posted, so a caller can wait for it in these cases too.
    if (!target || animation_.duration() <= 0 || *target == magnification_) {
        if (target) {
            applyMagnification(*target, anchor);
        }
        postCompletion(std::move(completion));
        return;
    }
    // An interrupted animation is continued from the magnification it had reached. These fields
    // must be set before start(), which can already report a value.
    animationFrom_ = magnification_;
    animationTo_ = *target;
    animationAnchor_ = anchor;
    animationCompletion_ = std::move(completion);
    animation_.start();
}

bool MagnifyingScrollView::isAnimatingMagnification() const {
    return animation_.state() == QAbstractAnimation::Running;
}

// A running animation stops where it is. Negative durations become 0, which makes
// animateMagnification() jump straight to its target.
void MagnifyingScrollView::setMagnificationAnimationDuration(std::chrono::milliseconds duration) {
    stopAnimation();
    animation_.setDuration(static_cast<int>(std::max<long long>(0, duration.count())));
}

void MagnifyingScrollView::magnifyToFitRect(const RectD& rect) {
    stopAnimation();
    const SizeD frame = clipFrameSize();
    const auto fit = magnificationToFit(rect, frame);
    if (!fit) {
        return;
    }
    const auto m = clampMagnification(*fit, minMagnification_, maxMagnification_);
    if (!m) {
        return;
    }
    // Dividing by the magnification gives the clip size in document units. A 400 × 200 rectangle
    // at (0, 0) in an 800 × 600 viewport fits at 2, which shows 400 × 300 units, so the proposed
    // origin is (0, -50). If the limits changed the fit, the rectangle is still centred.
    commit(originCentering(rect, {frame.width / *m, frame.height / *m}), *m);
}

void MagnifyingScrollView::magnifyToFitDocument() {
    stopAnimation();
    const RectD rect = documentFrame();
    // Measuring without bars avoids a fit that is too small: with 785 of 800 pixels left beside a
    // bar, a document 1000 wide would get 0.785 instead of 0.8.
    const SizeD frame = unobstructedClipFrameSize();
    const auto fit = magnificationToFit(rect, frame);
    const auto m =
        fit ? clampMagnification(*fit, minMagnification_, maxMagnification_) : std::nullopt;
    if (!m) {
        return;
    }
    commit(originCentering(rect, {frame.width / *m, frame.height / *m}), *m);
    // The scroll bars have gone with the fit: centred again in the viewport they leave.
    const SizeD now = clipFrameSize();
    commit(originCentering(rect, {now.width / *m, now.height / *m}), *m);
}

void MagnifyingScrollView::setHasHorizontalScroller(bool on) {
    hasHorizontalScroller_ = on;
    applyScrollBarPolicies();
}

void MagnifyingScrollView::setHasVerticalScroller(bool on) {
    hasVerticalScroller_ = on;
    applyScrollBarPolicies();
}

void MagnifyingScrollView::setDocumentCursor(std::optional<QCursor> cursor) {
    documentCursor_ = std::move(cursor);
    applyDocumentCursor();
}

// Must agree with documentToViewport(): with origin 100 and magnification 2, document x 150 gives
// 150 · 2 - 200 = 100 here and (150 - 100) · 2 = 100 there.
QTransform MagnifyingScrollView::documentTransform() const {
    const double m = magnification_;
    return QTransform(m, 0, 0, m, -origin_.x * m, -origin_.y * m);
}

QPointF MagnifyingScrollView::documentToViewport(PointD p) const {
    return {(p.x - origin_.x) * magnification_, (p.y - origin_.y) * magnification_};
}

PointD MagnifyingScrollView::viewportToDocument(QPointF p) const {
    return {origin_.x + p.x() / magnification_, origin_.y + p.y() / magnification_};
}

void MagnifyingScrollView::setLiveEventDelay(std::chrono::milliseconds delay) {
    liveMagnifyTimer_.setInterval(delay);
    liveResizeTimer_.setInterval(delay);
}

void MagnifyingScrollView::scrollContentsBy(int dx, int dy) {
    // Only the user's scroll bar moves land here; the contents are painted, not shifted.
    if (syncingScrollBars_) {
        return;
    }
    PointD proposed = origin_;
    // An axis that did not move keeps its exact origin; reading its bar as well would round it
    // during a scroll along the other axis.
    if (dx != 0) {
        proposed.x = originForScrollBarValue(horizontalScrollBar()->value(), 0, magnification_);
    }
    if (dy != 0) {
        proposed.y = originForScrollBarValue(verticalScrollBar()->value(), 0, magnification_);
    }
    commit(proposed, magnification_);
}

void MagnifyingScrollView::resizeEvent(QResizeEvent* event) {
    if (documentView_) {
        // The document view is resized before the signals, so their receivers find it at its new
        // size.
        documentView_->setGeometry(viewport()->rect());
    }
    emit frameChanged();
    commit(origin_, magnification_);
    liveResizeTimer_.start();
    event->accept();
}

void MagnifyingScrollView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // The position is taken as viewport coordinates. That also holds for events forwarded from
        // the document view, because it covers the viewport from its top left corner.
        liveMagnifyBy(wheelMagnifyFactor(event->angleDelta().y()), event->position());
        event->accept();
        return;
    }
    const PointD offset =
        wheelScrollOffset(PointD{static_cast<double>(event->pixelDelta().x()),
                                 static_cast<double>(event->pixelDelta().y())},
                          PointD{static_cast<double>(event->angleDelta().x()),
                                 static_cast<double>(event->angleDelta().y())},
                          QApplication::wheelScrollLines(), kLineHeight, magnification_);
    // Added to the origin directly instead of through the bars, so small steps keep their
    // fractions.
    commit(PointD{origin_.x + offset.x, origin_.y + offset.y}, magnification_);
    event->accept();
}

void MagnifyingScrollView::mousePressEvent(QMouseEvent* event) {
    // A click around the pages gives the document view the keyboard.
    if (documentView_) {
        documentView_->setFocus(Qt::MouseFocusReason);
    }
    event->accept();
}

bool MagnifyingScrollView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::NativeGesture && handleNativeGesture(event)) {
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool MagnifyingScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == documentView_) {
        if (event->type() == QEvent::NativeGesture && handleNativeGesture(event)) {
            return true;
        }
        if (event->type() == QEvent::Wheel && !forwardingWheel_) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                wheelEvent(wheel);
                return true;
            }
            // The document view sees the wheel first; what it ignores scrolls here. Qt hands
            // on only spontaneous wheel events by itself.
            forwardingWheel_ = true;
            // Accepted beforehand, so that a cleared flag afterwards means the view ignored the
            // event, as a plain QWidget does.
            wheel->accept();
            QCoreApplication::sendEvent(documentView_, wheel);
            forwardingWheel_ = false;
            if (!wheel->isAccepted()) {
                wheelEvent(wheel);
            }
            // The view has had the event already; returning false would deliver it a second time.
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Both callers check the event type first, which the cast relies on.
bool MagnifyingScrollView::handleNativeGesture(QEvent* event) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture:
            // The gesture reports a relative change: 0.1 gives the factor 1.1, which takes a
            // magnification of 2 to 2.2.
            liveMagnifyBy(1.0 + gesture->value(), gesture->position());
            gesture->accept();
            return true;
        case Qt::EndNativeGesture:
            endLiveMagnify();
            gesture->accept();
            return true;
        default:
            return false;
    }
}

// The started signal comes before the first change, so receivers still see the old magnification.
// The pointer's document position is likewise worked out before the change. The timer ends the run
// for wheel zooming, which has no end event of its own.
void MagnifyingScrollView::liveMagnifyBy(double factor, QPointF viewportPoint) {
    if (!liveMagnifying_) {
        stopAnimation();
        liveMagnifying_ = true;
        emit liveMagnifyStarted();
    }
    applyMagnification(magnification_ * factor, viewportToDocument(viewportPoint));
    liveMagnifyTimer_.start();
}

// Reached from the timer and from the end of a gesture; the flag keeps it to one ended signal for
// each started one.
void MagnifyingScrollView::endLiveMagnify() {
    liveMagnifyTimer_.stop();
    if (!liveMagnifying_) {
        return;
    }
    liveMagnifying_ = false;
    emit liveMagnifyEnded();
}

// Expects a magnification already clamped. It is stored before the constraint is asked, because
// the proposed rectangle's size depends on it. The signals come last, when origin, magnification
// and bars agree, so a receiver may read them or scroll again.
void MagnifyingScrollView::commit(PointD proposedOrigin, double magnification) {
    const RectD before = clipBounds();
    const double previousMagnification = magnification_;
    magnification_ = magnification;
    const RectD proposed = clipBoundsFor(proposedOrigin, clipFrameSize(), magnification_);
    const PointD origin = constraint_->constrainBoundsRect(proposed, documentFrame()).origin;
    // A constraint result that is not finite leaves the old origin in place; a NaN stored here
    // would spread into the positions later computed from it.
    if (std::isfinite(origin.x) && std::isfinite(origin.y)) {
        origin_ = origin;
    }
    syncScrollBars();
    if (documentView_) {
        documentView_->update();
    }
    viewport()->update();
    if (magnification_ != previousMagnification) {
        emit magnificationChanged(magnification_);
    }
    if (clipBounds() != before) {
        emit boundsChanged();
    }
}

void MagnifyingScrollView::applyMagnification(double magnification, PointD anchor) {
    const auto m = clampMagnification(magnification, minMagnification_, maxMagnification_);
    if (!m) {
        return;
    }
    // With origin 100, magnification 1 and anchor 300, the anchor lies 200 pixels in; at 2 the
    // origin becomes 300 - 200 / 2 = 200, which keeps it there. The constraint may still shift the
    // result. Working from the present origin keeps scrolling done between animation steps.
    commit(originKeepingAnchor(origin_, magnification_, *m, anchor), *m);
}

// Leaves the magnification where the animation had got to. Exchanging the completion for an empty
// one keeps it from being posted twice.
void MagnifyingScrollView::stopAnimation() {
    if (animation_.state() == QAbstractAnimation::Stopped) {
        return;
    }
    animation_.stop();
    postCompletion(std::exchange(animationCompletion_, {}));
}

void MagnifyingScrollView::finishAnimation() {
    // Applies the target itself, so the end value does not depend on the rounding of the last
    // interpolated step.
    applyMagnification(animationTo_, animationAnchor_);
    postCompletion(std::exchange(animationCompletion_, {}));
}

void MagnifyingScrollView::postCompletion(std::function<void()> completion) {
    if (completion) {
        // A zero timer runs the completion from the event loop, after the present call has
        // returned. With this view as its context, it is dropped if the view is destroyed first.
        QTimer::singleShot(0, this, std::move(completion));
    }
}

void MagnifyingScrollView::syncScrollBars() {
    // Showing or hiding a scroll bar resizes the viewport, which changes the ranges again.
    const bool wasSyncing = std::exchange(syncingScrollBars_, true);
    // One bar can make the other necessary by taking its space, so the ranges are worked out again
    // until the viewport size holds still; the limit of three passes stops a layout that keeps
    // switching.
    for (int pass = 0; pass < 3; ++pass) {
        const SizeD frame = clipFrameSize();
        const ScrollBarRange h =
            scrollBarRange(origin_.x, 0, documentSize_.width, frame.width, magnification_);
        const ScrollBarRange v =
            scrollBarRange(origin_.y, 0, documentSize_.height, frame.height, magnification_);
        // The range goes before the value, since a slider clamps its value to the range it has.
        // origin_ is left as it is even where a bar cannot show it, such as a negative origin.
        horizontalScrollBar()->setRange(0, h.maximum);
        horizontalScrollBar()->setPageStep(h.pageStep);
        horizontalScrollBar()->setValue(h.value);
        verticalScrollBar()->setRange(0, v.maximum);
        verticalScrollBar()->setPageStep(v.pageStep);
        verticalScrollBar()->setValue(v.value);
        if (clipFrameSize() == frame) {
            break;
        }
    }
    syncingScrollBars_ = wasSyncing;
}

// Turning a scroller off hides its bar but does not stop scrolling: the range is still maintained
// and the wheel still moves the origin.
void MagnifyingScrollView::applyScrollBarPolicies() {
    setHorizontalScrollBarPolicy(hasHorizontalScroller_ ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(hasVerticalScroller_ ? Qt::ScrollBarAsNeeded
                                                    : Qt::ScrollBarAlwaysOff);
}

void MagnifyingScrollView::applyDocumentCursor() {
    // Set on both widgets, so a cursor the document view had set for itself is replaced too. There
    // may be no document view yet.
    for (QWidget* widget : {viewport(), documentView_.data()}) {
        if (!widget) {
            continue;
        }
        if (documentCursor_) {
            widget->setCursor(*documentCursor_);
        } else {
            widget->unsetCursor();
        }
    }
}

}  // namespace qm
