// Turns the values and data of an image XObject into pixels: raw samples unpacked and converted
// through the colour space with the decode array, JPEG and JPEG 2000 data through their codecs,
// and the mask applied as opacity.
#pragma once

#include "platform/bitmap.h"

class PDFImageInfo;

class PDFImageDecoder {
  public:
    // Null when the image cannot be decoded.
    static qm::Bitmap decode(const PDFImageInfo& info);
};
