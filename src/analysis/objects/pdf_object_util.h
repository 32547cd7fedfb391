// Small readers of qpdf values shared by the image and colour-space code.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>
#include <vector>

class PDFObjectUtil {
  public:
    // One double per element, in order. A number gives its value; any other element repeats the
    // value before it (0 for the first). A value that is not an array gives an empty vector.
    static std::vector<double> pdfArrayToFloatArray(QPDFObjectHandle array);

    // The number under `key` of a dictionary, integer or real; none otherwise.
    static std::optional<double> number(QPDFObjectHandle dict, const std::string& key);
    // The integer under `key` (a real is truncated, saturating); none when it is no number.
    static std::optional<long long> integer(QPDFObjectHandle dict, const std::string& key);
    // The Boolean under `key`; `fallback` when absent or of another type.
    static bool boolean(QPDFObjectHandle dict, const std::string& key, bool fallback);
    // The name under `key` without its slash; none when it is no name.
    static std::optional<std::string> name(QPDFObjectHandle dict, const std::string& key);
    // Without the leading slash.
    static std::string bareName(QPDFObjectHandle name);
};
