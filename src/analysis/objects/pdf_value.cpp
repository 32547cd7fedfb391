/*
 * Looks up and converts entries of the plain value tree. Numbers are read along one path: a double
 * as it stands or a string by its leading number, with non-finite results refused, before the
 * integer form cuts and saturates. A value of the wrong type answers null or none, so malformed
 * dictionaries need no exceptions.
 */
#include "analysis/objects/pdf_value.h"

#include <cmath>
#include <limits>

namespace qm {

const PDFValue* PDFValue::find(std::string_view key) const {
    const auto* dict = dictionary();
    if (dict == nullptr) {
        return nullptr;
    }
    // The map's transparent comparison finds the view without building a string.
    const auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

std::optional<double> PDFValue::real() const {
    std::optional<double> value;
    if (const auto* n = number()) {
        value = *n;
    } else if (const auto* s = string()) {
        value = pdfLeadingNumber(*s);
    }
    if (value && !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> PDFValue::integer() const {
    const auto value = real();
    if (!value) {
        return std::nullopt;
    }
    return pdfSaturatedInt(*value);
}

std::int32_t pdfSaturatedInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    // Compared before the cast, because converting a double outside the integer's range is
    // undefined. 3e9 gives 2147483647.
    if (value >= kMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= kMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

std::optional<double> pdfLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    double sign = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        sign = text[i] == '-' ? -1.0 : 1.0;
        ++i;
    }
    double value = 0.0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10.0 + (text[i] - '0');
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            value += (text[i] - '0') * scale;
            scale /= 10.0;
            digits = true;
        }
    }
    // A lone sign or point has no digits and gives none, while "5." and "-.5" are numbers. A digit
    // run long enough to overflow to infinity gives none too.
    if (!digits || !std::isfinite(value)) {
        return std::nullopt;
    }
    return sign * value;
}

const PDFValue* firstDescendantFont(const PDFValue& font) {
    const PDFValue* fonts = font.find("DescendantFonts");
    if (fonts == nullptr || fonts->array() == nullptr || fonts->array()->empty()) {
        return nullptr;
    }
    const PDFValue& first = fonts->array()->front();
    return first.dictionary() != nullptr ? &first : nullptr;
}

}  // namespace qm
