// Interleaved 8-bit samples as an image codec delivers them.
#pragma once

#include <cstdint>
#include <vector>

struct PDFPixelSamples {
    int width = 0;
    int height = 0;
    int components = 0;
    // width × height × components bytes, row after row.
    std::vector<std::uint8_t> data;
};
