// Builds the link annotations of a document's pages, and keeps the named destinations of the
// document it was last given for resolving names to page numbers.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/annotations/qm_pdf_annotation_delegate.h"
#include "application/annotations/qm_pdf_link_annotation.h"
#include "platform/pdf_document.h"

class QMPDFAnnotationCreater {
  public:
    using PageAnnotations = std::vector<std::unique_ptr<QMPDFLinkAnnotation>>;
    // 1-based page number → its links.
    using DocumentAnnotations = std::map<std::int64_t, PageAnnotations>;

    QMPDFAnnotationCreater() = delete;

    // Makes the document's named destinations the process-wide destination dictionary, then the
    // links of every page that has a non-empty "Annots" array (possibly none of them links).
    // Names met during the build resolve against this document's destinations even when another
    // thread builds another document meanwhile. Uses the document on the calling thread only.
    static DocumentAnnotations createAnnotationsAtPDFDocument(
        const qm::PdfDocument& document, const std::weak_ptr<QMPDFAnnotationDelegate>& delegate);

    // The links of a page in "Annots" order; none when the page has no non-empty "Annots"
    // array. Never throws.
    static std::optional<PageAnnotations> createAnnotations(
        QPDFObjectHandle page, const std::weak_ptr<QMPDFAnnotationDelegate>& delegate);

    // 1-based page of a destination name; 0 when the name is unknown. During a build on this
    // thread, that build's destinations; otherwise those of the document built last.
    static std::int64_t getDestinationsPageNum(const std::string& name);

    // The page rectangle handed to each link: the trim box made integral, its width and height
    // exchanged when the page's own "Rotate" is 90 or 270.
    static qm::RectD pageRect(QPDFObjectHandle page);
};
