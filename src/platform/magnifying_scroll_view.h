// A scroll area whose clip area is kept in document units: the origin and the magnification are
// doubles, every move goes through a replaceable clip constraint, and the scroll bars only
// mirror the origin. The document view fills the viewport and paints the document itself
// through documentTransform(); events it ignores (wheel, clicks over the margins) come here.
#pragma once

#include <QAbstractScrollArea>
#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <QVariantAnimation>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/clip_view_constraint.h"
#include "platform/geometry.h"

namespace qm {

class MagnifyingScrollView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit MagnifyingScrollView(QWidget* parent = nullptr);
    ~MagnifyingScrollView() override;

    // The view is put into the viewport and resized with it; the scroll view owns it.
    void setDocumentView(std::unique_ptr<QWidget> view);
    QWidget* documentView() const { return documentView_; }

    // The document's frame is (0, 0, size) in document units.
    void setDocumentSize(SizeD size);
    SizeD documentSize() const { return documentSize_; }
    RectD documentFrame() const { return {0, 0, documentSize_.width, documentSize_.height}; }

    // Null restores the plain constraint.
    void setClipConstraint(std::unique_ptr<ClipViewConstraint> constraint);
    const ClipViewConstraint& clipConstraint() const { return *constraint_; }
    PointD constrainScrollPoint(PointD proposed) const;
    RectD constrainBoundsRect(const RectD& proposed) const;

    // The clip area in document units (origin = scroll position).
    RectD clipBounds() const;
    // The part of the document inside the clip area; the zero rectangle when they do not meet.
    RectD documentVisibleRect() const;
    // The viewport's size in pixels.
    SizeD clipFrameSize() const;
    // The viewport's size with no scroll bar shown.
    SizeD unobstructedClipFrameSize() const;
    // How much of the viewport's width a shown vertical scroll bar takes.
    double verticalScrollerWidth() const;
    // Moves the clip area's origin to `origin`, subject to the clip constraint.
    void scrollToPoint(PointD origin);

    double magnification() const { return magnification_; }
    double minMagnification() const { return minMagnification_; }
    double maxMagnification() const { return maxMagnification_; }
    void setMagnificationLimits(double minimum, double maximum);
    // About the centre of the clip area.
    void setMagnification(double magnification);
    // Keeps the document point `anchor` where it is in the viewport.
    void setMagnification(double magnification, PointD anchor);
    // Animated over the animation duration; `completion` runs from the event loop once the
    // magnification has reached its target, or when another magnification interrupts it.
    void animateMagnification(double magnification, PointD anchor,
                              std::function<void()> completion);
    bool isAnimatingMagnification() const;
    void setMagnificationAnimationDuration(std::chrono::milliseconds duration);
    // The magnification at which `rect` fits, with `rect` centred.
    void magnifyToFitRect(const RectD& rect);
    // The magnification at which the whole document fits, centred. Nothing scrolls then, so
    // the document fits the viewport as it is without scroll bars.
    void magnifyToFitDocument();

    bool hasHorizontalScroller() const { return hasHorizontalScroller_; }
    bool hasVerticalScroller() const { return hasVerticalScroller_; }
    void setHasHorizontalScroller(bool on);
    void setHasVerticalScroller(bool on);

    // The cursor over the document area; none gives the default arrow.
    void setDocumentCursor(std::optional<QCursor> cursor);
    const std::optional<QCursor>& documentCursor() const { return documentCursor_; }

    // Document units → viewport pixels.
    QTransform documentTransform() const;
    QPointF documentToViewport(PointD p) const;
    PointD viewportToDocument(QPointF p) const;

    // Quiet time after the last resize or zoom-wheel step before the "ended" signals.
    void setLiveEventDelay(std::chrono::milliseconds delay);

  signals:
    // The clip area moved or changed size (scrolling, magnification, resizing).
    void boundsChanged();
    // The viewport changed size.
    void frameChanged();
    void magnificationChanged(double magnification);
    // A pinch or zoom-wheel magnification by the user starts / has ended.
    void liveMagnifyStarted();
    void liveMagnifyEnded();
    // Resizing has stopped for the live-event delay.
    void liveResizeEnded();

  protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Sets magnification and origin (through the constraint), then scroll bars and signals.
    void commit(PointD proposedOrigin, double magnification);
    void applyMagnification(double magnification, PointD anchor);
    void stopAnimation();
    void finishAnimation();
    void postCompletion(std::function<void()> completion);
    void syncScrollBars();
    void applyScrollBarPolicies();
    void applyDocumentCursor();
    void liveMagnifyBy(double factor, QPointF viewportPoint);
    void endLiveMagnify();
    bool handleNativeGesture(QEvent* event);

    QPointer<QWidget> documentView_;
    std::unique_ptr<ClipViewConstraint> constraint_;
    SizeD documentSize_;
    PointD origin_;
    double magnification_ = 1.0;
    double minMagnification_ = 0.05;
    double maxMagnification_ = 6.0;
    bool hasHorizontalScroller_ = true;
    bool hasVerticalScroller_ = true;
    std::optional<QCursor> documentCursor_;
    bool syncingScrollBars_ = false;
    bool forwardingWheel_ = false;

    QVariantAnimation animation_;
    double animationFrom_ = 1.0;
    double animationTo_ = 1.0;
    PointD animationAnchor_;
    std::function<void()> animationCompletion_;

    bool liveMagnifying_ = false;
    QTimer liveMagnifyTimer_;
    QTimer liveResizeTimer_;
};

}  // namespace qm
