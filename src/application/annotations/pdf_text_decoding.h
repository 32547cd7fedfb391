// Text made from the bytes of PDF strings and names, as the annotation model reads them: a text
// that does not decode in its encoding is none.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>
#include <string_view>

namespace annotations {

// The bytes up to the first zero byte, when they are well-formed UTF-8.
std::optional<std::string> utf8TextUpToZero(std::string_view bytes);

// All the bytes, when every one is US-ASCII (below 0x80).
std::optional<std::string> asciiText(std::string_view bytes);

// A name object's characters without the leading slash, as UTF-8 text up to a zero byte; none
// for anything that is not a name.
std::optional<std::string> nameText(QPDFObjectHandle name);

// A name object's characters without the leading slash, when all are US-ASCII.
std::optional<std::string> asciiNameText(QPDFObjectHandle name);

}  // namespace annotations
