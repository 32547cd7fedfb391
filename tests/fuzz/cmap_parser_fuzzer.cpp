// libFuzzer target: CMap text of either kind (the first byte picks the kind).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/cmaps/pdf_cmap_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::int32_t kind = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const qm::PDFCmapTable table = qm::PDFCmapParser::parseText(text, kind);
    for (const auto& [code, value] : table) {
        if (value.size() > qm::PDFCmapParser::kMaxDestinationUnits) {
            __builtin_trap();
        }
    }
    // The cached path must agree with the plain parse.
    qm::PDFCmapParser parser(text, kind);
    parser.parse();
    if (!parser.parseResult() || *parser.parseResult() != table) {
        __builtin_trap();
    }
    return 0;
}
