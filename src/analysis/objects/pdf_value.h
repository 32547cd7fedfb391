// The plain form in which font dictionaries reach font analysis: dictionaries, arrays, numbers,
// Booleans, strings (names and text strings alike), and stream data decoded or as stored.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/objects/pdf_encoded_stream.h"

namespace qm {

class PDFValue;

using PDFArray = std::vector<PDFValue>;
using PDFDictionary = std::map<std::string, PDFValue, std::less<>>;

// The decoded bytes of a stream.
struct PDFStreamBytes {
    std::string bytes;
};

class PDFValue {
  public:
    using Storage = std::variant<std::monostate, bool, double, std::string, PDFArray, PDFDictionary,
                                 PDFStreamBytes, PDFEncodedStream>;

    PDFValue() = default;
    PDFValue(bool v) : _value(v) {}
    PDFValue(int v) : _value(static_cast<double>(v)) {}
    PDFValue(long long v) : _value(static_cast<double>(v)) {}
    PDFValue(double v) : _value(v) {}
    PDFValue(const char* v) : _value(std::string(v)) {}
    PDFValue(std::string v) : _value(std::move(v)) {}
    PDFValue(PDFArray v) : _value(std::move(v)) {}
    PDFValue(PDFDictionary v) : _value(std::move(v)) {}
    PDFValue(PDFStreamBytes v) : _value(std::move(v)) {}
    PDFValue(PDFEncodedStream v) : _value(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(_value); }
    const bool* boolean() const { return std::get_if<bool>(&_value); }
    const double* number() const { return std::get_if<double>(&_value); }
    const std::string* string() const { return std::get_if<std::string>(&_value); }
    const PDFArray* array() const { return std::get_if<PDFArray>(&_value); }
    const PDFDictionary* dictionary() const { return std::get_if<PDFDictionary>(&_value); }
    const PDFStreamBytes* data() const { return std::get_if<PDFStreamBytes>(&_value); }
    const PDFEncodedStream* encodedData() const { return std::get_if<PDFEncodedStream>(&_value); }

    // The value under `key` of a dictionary; null when this is no dictionary or has no such key.
    const PDFValue* find(std::string_view key) const;

    // A number as a double; a string by its leading number (see pdfLeadingNumber); none
    // otherwise or when not finite.
    std::optional<double> real() const;
    // real() cut toward zero and saturated to 32 bits.
    std::optional<std::int32_t> integer() const;

    const Storage& storage() const { return _value; }

  private:
    Storage _value;
};

// A double cut toward zero into 32 bits, saturating; NaN gives 0.
std::int32_t pdfSaturatedInt(double value);

// The number that a text begins with (optional sign, digits, optional fraction); none when it
// begins with none. Never depends on the locale.
std::optional<double> pdfLeadingNumber(std::string_view text);

// A composite font's first descendant font dictionary; null when it has none.
const PDFValue* firstDescendantFont(const PDFValue& font);

}  // namespace qm
