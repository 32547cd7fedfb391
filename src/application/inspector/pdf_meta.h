// The Info values of one document as plain values, read once on the thread that owns the
// document: five texts and two dates, each absent when the document does not give it.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <QString>

#include <chrono>
#include <optional>
#include <string>

namespace qm {
class PdfDocument;
}

class PDFMeta {
  public:
    using Date = std::chrono::sys_seconds;

    // All values absent.
    PDFMeta() = default;
    // Reads the document's Info dictionary; a null document gives all values absent.
    explicit PDFMeta(const qm::PdfDocument* document);
    // Reads the given Info dictionary; anything but a dictionary gives all values absent.
    explicit PDFMeta(const QPDFObjectHandle& info);

    // The dictionary's entry under `key` ("Title") as text, when it is a string.
    static std::optional<QString> copyStringFromPDFDictionary(const QPDFObjectHandle& dictionary,
                                                              const std::string& key);
    // The dictionary's entry under `key` as a date, when it is a text string in the PDF date
    // form ("D:20210207161528-05'00'", the "D:" optional) naming a real moment.
    static std::optional<Date> copyDateFromPDFDictionary(const QPDFObjectHandle& dictionary,
                                                         const std::string& key);
    // A string in the PDF date form as a moment; none when it does not read as one.
    static std::optional<Date> dateFromPDFString(const std::string& text);

    const std::optional<QString>& title() const { return title_; }
    const std::optional<QString>& author() const { return author_; }
    const std::optional<QString>& subject() const { return subject_; }
    const std::optional<QString>& creator() const { return creator_; }
    const std::optional<QString>& producer() const { return producer_; }
    const std::optional<Date>& creationDate() const { return creationDate_; }
    const std::optional<Date>& modDate() const { return modDate_; }

  private:
    std::optional<QString> title_;
    std::optional<QString> author_;
    std::optional<QString> subject_;
    std::optional<QString> creator_;
    std::optional<QString> producer_;
    std::optional<Date> creationDate_;
    std::optional<Date> modDate_;
};
