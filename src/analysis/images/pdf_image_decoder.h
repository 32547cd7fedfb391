// Turns the values and data of an image XObject into pixels: raw samples unpacked and converted
// through the colour space with the decode array, JPEG and JPEG 2000 data through their codecs,
// and the mask applied as opacity.
#pragma once

#include <string>

#include "platform/bitmap.h"

class PDFImageInfo;

class PDFImageDecoder {
  public:
    // `data`: the image's stream data with the filters decoded but a final DCT or JPX one.
    // Null when the image cannot be decoded.
    static qm::Bitmap decode(const PDFImageInfo& info, const std::string& data);
};
