// A stream's data as stored in the file and its filters, for data that is seldom needed and is
// decoded only then. Plain values: no PDF library types, so it may go to any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qm {

struct PDFEncodedStream {
    std::string bytes;
    // The "Filter" and "DecodeParms" values written out as PDF syntax, direct throughout.
    std::string filters;
    std::string parms;
};

// The decoded data of `stream` when every filter decodes and it comes to less than `limit`
// bytes; none otherwise. Safe from any thread.
std::optional<std::string> pdfDecodedBytes(const PDFEncodedStream& stream, std::size_t limit);

}  // namespace qm
