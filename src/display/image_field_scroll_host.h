// Puts a page view into a magnifying scroll view: the scroll view owns the page view, serves as
// its host, and tells it when the visible area moves or a magnification ends.
#pragma once

#include <QPointer>

#include <memory>

#include "display/image_field_view.h"
#include "display/image_field_view_host.h"
#include "platform/magnifying_scroll_view.h"

class ImageFieldScrollHost final : public ImageFieldViewHost {
  public:
    explicit ImageFieldScrollHost(qm::MagnifyingScrollView* scrollView);

    double magnification() const override;
    qm::RectD visibleRect() const override;
    void setDocumentSize(qm::SizeD size) override;
    void scrollToPoint(qm::PointD origin) override;
    void magnifyToFitRect(const qm::RectD& rect) override;
    QTransform viewToWidget() const override;

  private:
    QPointer<qm::MagnifyingScrollView> scrollView_;
};

// Installs `view` as the document view of `scrollView` with a centering clip constraint and
// `host` as its host; `host` must outlive the view. Returns the view, now owned by the scroll
// view.
ImageFieldView* installImageFieldView(qm::MagnifyingScrollView& scrollView,
                                      std::unique_ptr<ImageFieldView> view,
                                      ImageFieldScrollHost& host);
