// Receives the links to a page that the user activates.
#pragma once

class QMPDFAnnotation;

class QMPDFAnnotationDelegate {
  public:
    virtual ~QMPDFAnnotationDelegate() = default;

    // Sent by a link to a page when it is activated.
    virtual void AnnotationAction(QMPDFAnnotation& annotation) = 0;

  protected:
    QMPDFAnnotationDelegate() = default;
    QMPDFAnnotationDelegate(const QMPDFAnnotationDelegate&) = default;
    QMPDFAnnotationDelegate& operator=(const QMPDFAnnotationDelegate&) = default;
};
