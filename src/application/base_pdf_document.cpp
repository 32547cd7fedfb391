/*
 * Opens the PDF on first request and hands out that same result afterwards, null included.
 */
#include "application/base_pdf_document.h"

qm::PdfDocument* BasePDFDocument::pdfDocument() {
    if (!documentTried_) {
        documentTried_ = true;
        document_ = qm::PdfDocument::open(pdfDataProvider()).document;
    }
    return document_.get();
}
