/*
 * Supplies the plain annotation's behaviour: the public constructor passes the plain type to the
 * protected one, through which derived classes set their own type, and both the action and the
 * factory do nothing.
 */
#include "application/annotations/qm_pdf_annotation.h"

#include <utility>

QMPDFAnnotation::QMPDFAnnotation(std::weak_ptr<QMPDFAnnotationDelegate> delegate)
    : QMPDFAnnotation(std::move(delegate), kPlainType) {}

QMPDFAnnotation::QMPDFAnnotation(std::weak_ptr<QMPDFAnnotationDelegate> delegate, int type)
    : delegate_(std::move(delegate)), type_(type) {}

void QMPDFAnnotation::action() {}

std::unique_ptr<QMPDFAnnotation> QMPDFAnnotation::createAnnotation(
    const QPDFObjectHandle& /*annotation*/, const qm::RectD& /*pageRect*/,
    const std::weak_ptr<QMPDFAnnotationDelegate>& /*delegate*/) {
    return nullptr;
}
