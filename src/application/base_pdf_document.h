// The document side shared by the viewer's PDF documents: the opened file's record and a PDF
// document object made on first use from the subclass's data provider.
#pragma once

#include <memory>
#include <optional>

#include "application/original_file.h"
#include "platform/data_provider.h"
#include "platform/pdf_document.h"

class BasePDFDocument {
  public:
    BasePDFDocument() = default;
    virtual ~BasePDFDocument() = default;
    BasePDFDocument(const BasePDFDocument&) = delete;
    BasePDFDocument& operator=(const BasePDFDocument&) = delete;

    // The byte source every reader of the document shares; made once.
    virtual std::shared_ptr<const qm::DataProvider> pdfDataProvider() = 0;

    // Made once from pdfDataProvider(); null when its bytes do not open as a PDF. Main thread.
    qm::PdfDocument* pdfDocument();

    const std::optional<OriginalFile>& file() const { return file_; }

  protected:
    std::optional<OriginalFile> file_;

  private:
    std::unique_ptr<qm::PdfDocument> document_;
    bool documentTried_ = false;
};
