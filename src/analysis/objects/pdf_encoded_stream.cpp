/*
 * Decodes a stored stream and passes on its bytes only when they are complete.
 */
#include "analysis/objects/pdf_encoded_stream.h"

#include <utility>

#include "analysis/objects/pdf_stream_data.h"

namespace qm {

std::optional<std::string> pdfDecodedBytes(const PDFEncodedStream& stream, std::size_t limit) {
    auto decoded = PDFStreamData::decode(stream, limit);
    // Output of exactly `limit` bytes is refused too.
    if (!decoded || decoded->incomplete || decoded->bytes.size() >= limit) {
        return std::nullopt;
    }
    return std::move(decoded->bytes);
}

}  // namespace qm
