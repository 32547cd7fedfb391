// libFuzzer target: AFM files. Parses each input afresh, bypassing the font-name cache.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/fonts/pdf_afm_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qm::PDFAFMParser parser(text, "Fuzz");
    try {
        qm::PDFAFMFontMetric metric = parser.parseFontMetric();
        metric.createCharacterMap();
        for (const auto& [code, index] : metric.charMetricsMap()) {
            if (index >= metric.charMetrics().size()) {
                __builtin_trap();
            }
            (void)metric.characterWidthWithCode(static_cast<std::uint16_t>(code));
        }
    } catch (const qm::PDFAFMParseException&) {
        // A malformed file; the parser reports it this way only.
    }
    return 0;
}
