/*
 * Reads numbers, flags and names out of qpdf objects, testing the type before each access. A
 * missing or wrongly typed value becomes an empty result, the caller's fallback or, within an
 * array, a substitute number, so callers need no type checks of their own.
 */
#include "analysis/objects/pdf_object_util.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::vector<double> PDFObjectUtil::pdfArrayToFloatArray(QPDFObjectHandle array) {
    std::vector<double> values;
    if (!array.isArray()) {
        return values;
    }
    const int count = array.getArrayNItems();
    values.reserve(static_cast<std::size_t>(count));
    double previous = 0;
    for (int i = 0; i < count; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        if (item.isNumber()) {
            const double value = item.getNumericValue();
            previous = std::isfinite(value) ? value : 0;
        }
        // Keeps one output per item so that positions match: an item that is not a number repeats
        // the value before it, or 0 at the start. [1 /X 3] gives 1, 1, 3.
        values.push_back(previous);
    }
    return values;
}

std::optional<double> PDFObjectUtil::number(QPDFObjectHandle dict, const std::string& key) {
    if (!dict.isDictionary()) {
        return std::nullopt;
    }
    QPDFObjectHandle value = dict.getKey(key);
    if (!value.isNumber()) {
        return std::nullopt;
    }
    const double v = value.getNumericValue();
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<long long> PDFObjectUtil::integer(QPDFObjectHandle dict, const std::string& key) {
    if (!dict.isDictionary()) {
        return std::nullopt;
    }
    QPDFObjectHandle value = dict.getKey(key);
    if (value.isInteger()) {
        return value.getIntValue();
    }
    if (value.isReal()) {
        const double v = value.getNumericValue();
        // Tested apart because clamping would let a NaN through to the cast.
        if (std::isnan(v)) {
            return std::nullopt;
        }
        constexpr double kMax = 9.0e18;
        // The bound lies just inside the 64-bit range, beyond which the cast is undefined. The
        // cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<long long>(std::clamp(v, -kMax, kMax));
    }
    return std::nullopt;
}

bool PDFObjectUtil::boolean(QPDFObjectHandle dict, const std::string& key, bool fallback) {
    if (!dict.isDictionary()) {
        return fallback;
    }
    QPDFObjectHandle value = dict.getKey(key);
    return value.isBool() ? value.getBoolValue() : fallback;
}

std::optional<std::string> PDFObjectUtil::name(QPDFObjectHandle dict, const std::string& key) {
    if (!dict.isDictionary()) {
        return std::nullopt;
    }
    QPDFObjectHandle value = dict.getKey(key);
    if (!value.isName()) {
        return std::nullopt;
    }
    return bareName(value);
}

std::string PDFObjectUtil::bareName(QPDFObjectHandle name) {
    if (!name.isName()) {
        return {};
    }
    std::string text = name.getName();
    // qpdf returns names with their slash, so "/Image" becomes "Image".
    if (!text.empty() && text.front() == '/') {
        text.erase(0, 1);
    }
    return text;
}
