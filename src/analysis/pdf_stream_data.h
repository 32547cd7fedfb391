// Copies a stream's data out of qpdf with every filter decoded except a final image codec
// (DCT or JPX), whose data stays encoded for the image decoders. Output is capped.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <optional>
#include <string>

class PDFStreamData {
  public:
    enum class Format { Raw, JPEG, JPEG2000 };

    struct Result {
        Format format = Format::Raw;
        std::string bytes;
        // The filters could not all be decoded: `bytes` hold only what came out before the error.
        bool incomplete = false;
    };

    // None when a filter is of a kind that is not decoded here (CCITT, JBIG2, unknown) or the
    // value is no stream. At most `limit` bytes are kept.
    static std::optional<Result> copy(QPDFObjectHandle stream, std::size_t limit);

    // The format `copy` would give, from the last filter's name alone.
    static Format formatOf(QPDFObjectHandle stream);
};
