// What one Adobe Font Metrics file holds: the font-wide values and the records of its
// sections, with the width lookup by character code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/fonts/pdf_afm_records.h"

namespace qm {

class PDFAFMFontMetric {
  public:
    float afmVersion = 0;
    std::int32_t metricSets = 0;
    std::string fontName;
    std::string fullName;
    std::int32_t escChar = 0;
    std::string characterSet;
    std::int32_t characters = 0;
    float ascender = 0;
    float descender = 0;
    std::array<float, 2> charWidth{};
    bool isFixedPitch = false;
    float standardHorizontalWidth = 0;
    float standardVerticalWidth = 0;

    const std::vector<PDFAFMCharMetric>& charMetrics() const { return _charMetrics; }
    const std::vector<PDFAFMTrackKern>& trackKern() const { return _trackKern; }
    const std::vector<PDFAFMComposite>& composites() const { return _composites; }
    const std::vector<PDFAFMKernPair>& kernPairs() const { return _kernPairs; }
    const std::vector<PDFAFMKernPair>& kernPairs0() const { return _kernPairs0; }
    const std::vector<PDFAFMKernPair>& kernPairs1() const { return _kernPairs1; }
    // Character code → index into charMetrics().
    const std::unordered_map<std::int32_t, std::size_t>& charMetricsMap() const {
        return _charMetricsMap;
    }

    void addCharMetric(PDFAFMCharMetric metric) { _charMetrics.push_back(std::move(metric)); }
    void addTrackKern(PDFAFMTrackKern kern) { _trackKern.push_back(kern); }
    void addComposite(PDFAFMComposite composite) { _composites.push_back(std::move(composite)); }
    void addKernPair(PDFAFMKernPair pair) { _kernPairs.push_back(pair); }
    void addKernPair0(PDFAFMKernPair pair) { _kernPairs0.push_back(pair); }
    void addKernPair1(PDFAFMKernPair pair) { _kernPairs1.push_back(pair); }

    // Maps every encoded character's code to its record; a later record of a code wins.
    void createCharacterMap();
    // The WX of the character with `code`; 0 when the file lists none.
    double characterWidthWithCode(std::uint16_t code) const;
    // The record of `code`, or null.
    const PDFAFMCharMetric* charMetricWithCode(std::int32_t code) const;

  private:
    std::vector<PDFAFMCharMetric> _charMetrics;
    std::unordered_map<std::int32_t, std::size_t> _charMetricsMap;
    std::vector<PDFAFMTrackKern> _trackKern;
    std::vector<PDFAFMComposite> _composites;
    std::vector<PDFAFMKernPair> _kernPairs;
    std::vector<PDFAFMKernPair> _kernPairs0;
    std::vector<PDFAFMKernPair> _kernPairs1;
};

}  // namespace qm
