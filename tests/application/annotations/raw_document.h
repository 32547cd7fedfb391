// A qpdf document over bytes written object by object, for tests that need structures a PDF
// library would not write.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <string>

#include "support/raw_pdf_writer.h"

namespace annotations_test {

using Objects = std::map<int, std::string>;

class RawDocument {
  public:
    explicit RawDocument(const Objects& objects, const std::string& trailer = "/Root 1 0 R")
        : bytes_(qm::test::writeRawPdf(objects, trailer)), pdf_(std::make_unique<QPDF>()) {
        pdf_->setSuppressWarnings(true);
        pdf_->processMemoryFile("raw", bytes_.data(), bytes_.size());
    }

    QPDFObjectHandle object(int number) { return pdf_->getObjectByID(number, 0); }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
    std::unique_ptr<QPDF> pdf_;
};

inline std::string ref(int number) {
    return std::to_string(number) + " 0 R";
}

}  // namespace annotations_test
