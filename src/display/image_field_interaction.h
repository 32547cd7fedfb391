// The page view's navigation, zoom and pointer behaviour: page moves, keys and wheel, animated
// zoom and fit-to-window, the scrollers, drag mode, link clicks and the link cursor. It works
// on a page view installed in a magnifying scroll view, watches the view's events and the
// scroll view's signals, and is owned by whoever owns the scroll view.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

#include "display/image_field_view.h"
#include "display/key_navigation.h"
#include "display/link_annotation.h"
#include "display/link_hit_test.h"
#include "display/link_policy.h"
#include "platform/magnifying_scroll_view.h"
#include "platform/notification_center.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

class ImageFieldInteraction : public QObject {
  public:
    // Hands an address to the system; the default opens it through the desktop services.
    using AddressOpener = std::function<void(const QUrl&)>;

    ImageFieldInteraction(ImageFieldView& view, qm::MagnifyingScrollView& scrollView,
                          AddressOpener opener = {});
    ~ImageFieldInteraction() override;

    // Navigation (0-based pages).
    void showPage(long long page);
    void moveToNextPage();
    void moveToPreviousPage();
    unsigned long long currentPDFPage() const;
    void showPageAt(long long page, bool toTop);
    // Scrolls a rectangle of a laid-out page (box space, y up) into view, centred along each
    // axis on which it was not in view; a page not laid out now is left alone.
    void scrollPageRectToVisible(long long page, const qm::RectD& rectInBox);
    void scrollViewBy(qm::PointD delta);
    // Continuous mode: the page nearest to the visible centre becomes current.
    void checkCurrentPage();
    // The view takes the keyboard only with a document.
    bool acceptsFirstResponder() const;
    void syncFocusPolicy();

    // Zoom.
    // Animated zoom about the centre of what is shown, or about `anchor` (view points), which
    // then stays where it is on screen.
    void beginMagnification(double magnification, std::optional<qm::PointD> anchor = std::nullopt);
    double calculateScrollViewMagnificationToFit() const;
    // Returns the magnification in effect afterwards.
    double magnifyToFit();
    void syncScroller();

    // Pointer modes and links.
    bool dragMode() const { return dragMode_; }
    void setDragMode(bool on);
    bool canDragMove() const;
    bool isDragging() const { return dragging_; }
    void handleLink(const LinkAnnotation& link);
    // What a click on `link` does: nothing for a refused or malformed address or a page the
    // document does not have. The pointing hand shows only where this is not nothing.
    qm::LinkTarget followTarget(const LinkAnnotation& link) const;
    void setAddressOpener(AddressOpener opener);
    // The link under a point of the view (view space), among the shown pages.
    std::optional<LinkAnnotation> linkAtPoint(qm::PointD viewPoint) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    qm::NavigationState navigationState() const;
    qm::SpreadShape shape() const;
    void apply(const qm::NavigationAction& action);
    // Continuous mode: brings the page's top to the top of the visible rectangle.
    void scrollToTopOf(long long page);
    bool keyPressed(QKeyEvent* event);
    bool wheelTurned(QWheelEvent* event);
    bool mousePressed(QMouseEvent* event);
    bool mouseMoved(QMouseEvent* event);
    bool mouseReleased(QMouseEvent* event);
    void updateLinkCursor(qm::PointD viewPoint);
    // The cursor for where the pointer last was over the view, after the pages under it
    // changed.
    void refreshLinkCursor();
    // The shown pages whose layers may hold `viewPoint`, in paint order.
    std::vector<qm::PageLinks> shownPageLinks(qm::PointD viewPoint) const;
    qm::PointD toView(QPointF widgetPoint) const;
    void magnificationDidEnd();

    QPointer<ImageFieldView> view_;
    QPointer<qm::MagnifyingScrollView> scrollView_;
    AddressOpener opener_;

    bool dragMode_ = false;
    bool dragging_ = false;
    QPointF dragStartPoint_;
    qm::PointD clipBase_;
    bool pointingHand_ = false;
    // Where the pointer is over the view (widget coordinates); none while it is outside.
    std::optional<QPointF> pointer_;
};
