#include "application/inspector/pdf_meta.h"

#include <exception>
#include <string_view>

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
        // A text string like any other: UTF-16BE after its byte-order mark is common.
        return dateFromPDFString(value.getUTF8Value());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<PDFMeta::Date> PDFMeta::dateFromPDFString(const std::string& text) {
    // [D:]YYYY[MM[DD[HH[mm[SS]]]]][O[HH['][mm[']]]] with O one of '+', '-', 'Z'. Older files
    // leave out the "D:". Missing fields default to the first month, day, hour, minute and
    // second; a missing offset reads as UT.
    std::string_view rest(text);
    if (rest.starts_with("D:")) {
        rest.remove_prefix(2);
    }
    const auto takeDigits = [&rest](std::size_t count) -> std::optional<int> {
        if (rest.size() < count) {
            return std::nullopt;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = rest[i];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        rest.remove_prefix(count);
        return value;
    };
    const std::optional<int> yearValue = takeDigits(4);
    if (!yearValue) {
        return std::nullopt;
    }
    // Month, day, hour, minute, second, each two digits and each only after the one before.
    int fields[5] = {1, 1, 0, 0, 0};
    for (int& field : fields) {
        const std::optional<int> value = takeDigits(2);
        if (!value) {
            break;
        }
        field = *value;
    }
    int offsetMinutes = 0;
    if (!rest.empty()) {
        const char sign = rest.front();
        if (sign != '+' && sign != '-' && sign != 'Z') {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        // Writers differ on the offset's tail: "+01'00'", "+01'00", "+0100", "+01", "Z00'00'".
        int offsetHours = 0;
        int offsetMins = 0;
        if (const std::optional<int> hoursValue = takeDigits(2)) {
            offsetHours = *hoursValue;
            if (rest.starts_with('\'')) {
                rest.remove_prefix(1);
            }
            if (const std::optional<int> minutesValue = takeDigits(2)) {
                offsetMins = *minutesValue;
                if (rest.starts_with('\'')) {
                    rest.remove_prefix(1);
                }
            }
        }
        if (!rest.empty() || offsetHours > 23 || offsetMins > 59) {
            return std::nullopt;
        }
        const int magnitude = offsetHours * 60 + offsetMins;
        offsetMinutes = sign == '-' ? -magnitude : magnitude;
    }
    const auto [monthValue, dayValue, hour, minute, second] = fields;
    // The syntax holds any two digits; only a real calendar day and time of day is a date.
    using namespace std::chrono;
    const year_month_day day{year{*yearValue}, month{static_cast<unsigned>(monthValue)},
                             std::chrono::day{static_cast<unsigned>(dayValue)}};
    if (!day.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    // Local time less its offset east of UT is UT.
    return sys_days{day} + hours{hour} + minutes{minute} + seconds{second} - minutes{offsetMinutes};
}
