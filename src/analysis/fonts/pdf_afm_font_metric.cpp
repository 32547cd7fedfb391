/*
 * Finds character records by code through an index that stays empty until createCharacterMap()
 * runs, which must happen after the records are added.
 */
#include "analysis/fonts/pdf_afm_font_metric.h"

namespace qm {

void PDFAFMFontMetric::createCharacterMap() {
    _charMetricsMap.clear();
    for (std::size_t i = 0; i < _charMetrics.size(); ++i) {
        // Code -1 marks a glyph outside the font's own encoding, to be found by name only.
        if (_charMetrics[i].characterCode != -1) {
            _charMetricsMap[_charMetrics[i].characterCode] = i;
        }
    }
}

const PDFAFMCharMetric* PDFAFMFontMetric::charMetricWithCode(std::int32_t code) const {
    const auto it = _charMetricsMap.find(code);
    return it == _charMetricsMap.end() ? nullptr : &_charMetrics[it->second];
}

double PDFAFMFontMetric::characterWidthWithCode(std::uint16_t code) const {
    const PDFAFMCharMetric* metric = charMetricWithCode(code);
    return metric ? static_cast<double>(metric->wx) : 0.0;
}

}  // namespace qm
