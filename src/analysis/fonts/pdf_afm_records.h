// The per-entry records of an Adobe Font Metrics file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct PDFAFMLigature {
    std::string successor;
    std::string ligature;
};

struct PDFAFMBoundingBox {
    double llx = 0;
    double lly = 0;
    double urx = 0;
    double ury = 0;
    friend bool operator==(const PDFAFMBoundingBox&, const PDFAFMBoundingBox&) = default;
};

struct PDFAFMCharMetric {
    // -1 for a character outside the font's encoding.
    std::int32_t characterCode = 0;
    float wx = 0, w0x = 0, w1x = 0;
    float wy = 0, w0y = 0, w1y = 0;
    std::array<float, 2> w{}, w0{}, w1{}, vv{};
    std::string name;
    PDFAFMBoundingBox boundingBox;
    std::vector<PDFAFMLigature> ligatures;
};

struct PDFAFMCompositePart {
    std::string name;
    std::int64_t xDisplacement = 0;
    std::int64_t yDisplacement = 0;
};

struct PDFAFMComposite {
    std::string name;
    std::vector<PDFAFMCompositePart> parts;
};

struct PDFAFMTrackKern {
    std::int32_t degree = 0;
    float minPointSize = 0;
    float minKern = 0;
    float maxPointSize = 0;
    float maxKern = 0;
};

// The characters are the first UTF-16 units of the pair's glyph names.
struct PDFAFMKernPair {
    char16_t firstKernCharacter = 0;
    char16_t secondKernCharacter = 0;
    float x = 0;
    float y = 0;
};

}  // namespace qm
