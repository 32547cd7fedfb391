#include "application/inspector/pdf_meta.h"

#include <qpdf/QUtil.hh>

#include <exception>

#include "platform/pdf_document.h"

namespace {

QPDFObjectHandle infoOf(const qm::PdfDocument* document) {
    if (!document) {
        return QPDFObjectHandle::newNull();
    }
    try {
        return document->info();
    } catch (const std::exception&) {
        return QPDFObjectHandle::newNull();
    }
}

// The entry when it is a string; the null object otherwise.
QPDFObjectHandle stringEntry(const QPDFObjectHandle& dictionary, const std::string& key) {
    QPDFObjectHandle copy = dictionary;
    if (!copy.isDictionary()) {
        return QPDFObjectHandle::newNull();
    }
    QPDFObjectHandle value = copy.getKey("/" + key);
    return value.isString() ? value : QPDFObjectHandle::newNull();
}

}  // namespace

PDFMeta::PDFMeta(const qm::PdfDocument* document) : PDFMeta(infoOf(document)) {}

PDFMeta::PDFMeta(const QPDFObjectHandle& info) {
    title_ = copyStringFromPDFDictionary(info, "Title");
    author_ = copyStringFromPDFDictionary(info, "Author");
    subject_ = copyStringFromPDFDictionary(info, "Subject");
    creator_ = copyStringFromPDFDictionary(info, "Creator");
    producer_ = copyStringFromPDFDictionary(info, "Producer");
    modDate_ = copyDateFromPDFDictionary(info, "ModDate");
    creationDate_ = copyDateFromPDFDictionary(info, "CreationDate");
}

std::optional<QString> PDFMeta::copyStringFromPDFDictionary(const QPDFObjectHandle& dictionary,
                                                            const std::string& key) {
    try {
        QPDFObjectHandle value = stringEntry(dictionary, key);
        if (!value.isString()) {
            return std::nullopt;
        }
        // UTF-16BE or UTF-8 with a byte-order mark, else PDFDocEncoding.
        return QString::fromStdString(value.getUTF8Value());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<PDFMeta::Date> PDFMeta::copyDateFromPDFDictionary(const QPDFObjectHandle& dictionary,
                                                                const std::string& key) {
    try {
        QPDFObjectHandle value = stringEntry(dictionary, key);
        if (!value.isString()) {
            return std::nullopt;
        }
        return dateFromPDFString(value.getStringValue());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<PDFMeta::Date> PDFMeta::dateFromPDFString(const std::string& text) {
    QUtil::QPDFTime time{};
    if (!QUtil::pdf_time_to_qpdf_time(text, &time)) {
        return std::nullopt;
    }
    // The form's syntax holds any two digits; only a real calendar day and time of day is a
    // date.
    using namespace std::chrono;
    const year_month_day day{year{time.year}, month{static_cast<unsigned>(time.month)},
                             std::chrono::day{static_cast<unsigned>(time.day)}};
    if (!day.ok() || time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 ||
        time.second < 0 || time.second > 59) {
        return std::nullopt;
    }
    // The offset is given in minutes before UTC: local time plus the offset is UTC.
    return sys_days{day} + hours{time.hour} + minutes{time.minute} + seconds{time.second} +
           minutes{time.tz_delta};
}
