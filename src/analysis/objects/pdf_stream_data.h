// Copies a stream's data out of qpdf with every filter decoded except a final image codec
// (DCT or JPX), whose data stays encoded for the image decoders. Output is capped. A stream can
// also be kept encoded, in plain values, and decoded later on any thread.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <optional>
#include <string>

#include "analysis/objects/pdf_encoded_stream.h"

class PDFStreamData {
  public:
    enum class Format { Raw, JPEG, JPEG2000 };

    struct Result {
        Format format = Format::Raw;
        std::string bytes;
        // The filters could not all be decoded: `bytes` hold only what came out before the error.
        bool incomplete = false;
    };

    // A stream's data as stored in the file and its filters, held without PDF objects.
    using Encoded = qm::PDFEncodedStream;

    // None when a filter is of a kind that is not decoded here (CCITT, JBIG2, unknown) or the
    // value is no stream. At most `limit` bytes are kept.
    static std::optional<Result> copy(QPDFObjectHandle stream, std::size_t limit);

    // The stream kept encoded, with at most `limit` bytes of its stored data; none where `copy`
    // gives none.
    static std::optional<Encoded> encode(QPDFObjectHandle stream, std::size_t limit);
    // What `copy` gives for the stream `encoded` was made from. Safe from any thread.
    static std::optional<Result> decode(const Encoded& encoded, std::size_t limit);

    // The format `copy` would give, from the last filter's name alone.
    static Format formatOf(QPDFObjectHandle stream);
};
