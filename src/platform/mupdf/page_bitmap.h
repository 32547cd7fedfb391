// The bitmaps pages are drawn into.
#pragma once

#include <QImage>

namespace qm::mupdf {

// A bitmap of width × height premultiplied ARGB pixels, to be filled white by its drawing; null
// when there is no memory.
QImage newPageBitmap(int width, int height);

}  // namespace qm::mupdf
