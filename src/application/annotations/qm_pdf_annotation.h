// One annotation of a page: its flags and rectangle, and the delegate that its action reports to.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>

#include "application/annotations/qm_pdf_annotation_delegate.h"
#include "platform/geometry.h"

class QMPDFAnnotation {
  public:
    static constexpr int kPlainType = 0;
    static constexpr int kLinkType = 2;

    // A plain annotation: zero flags and the zero rectangle. The delegate is not kept alive by
    // the annotation; once it is gone, actions reach nobody.
    explicit QMPDFAnnotation(std::weak_ptr<QMPDFAnnotationDelegate> delegate);
    virtual ~QMPDFAnnotation() = default;
    QMPDFAnnotation(const QMPDFAnnotation&) = delete;
    QMPDFAnnotation& operator=(const QMPDFAnnotation&) = delete;

    // What activating the annotation does; nothing for a plain one.
    virtual void action();

    qm::RectD getNSRect() const { return rect_; }

    // Null once the delegate is gone.
    std::shared_ptr<QMPDFAnnotationDelegate> delegate() const { return delegate_.lock(); }
    int type() const { return type_; }
    int annotFlag() const { return annotFlag_; }
    void setAnnotFlag(int flag) { annotFlag_ = flag; }
    // PDF page space, as read from the annotation.
    qm::RectD rect() const { return rect_; }
    void setRect(const qm::RectD& rect) { rect_ = rect; }

    // Plain annotations are never made from a PDF: always null.
    static std::unique_ptr<QMPDFAnnotation> createAnnotation(
        const QPDFObjectHandle& annotation, const qm::RectD& pageRect,
        const std::weak_ptr<QMPDFAnnotationDelegate>& delegate);

  protected:
    QMPDFAnnotation(std::weak_ptr<QMPDFAnnotationDelegate> delegate, int type);

  private:
    std::weak_ptr<QMPDFAnnotationDelegate> delegate_;
    int type_ = kPlainType;
    int annotFlag_ = 0;
    qm::RectD rect_;
};
