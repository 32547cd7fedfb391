#include "platform/mupdf/page_bitmap.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstring>

namespace qm::mupdf {

namespace {

// Bitmaps of at least this many bytes get pages of their own, all made writable at once:
// fresh pages touched one fault at a time cost more than drawing a plain page.
constexpr std::size_t kMappedBitmap = std::size_t{256} << 10;
// In front of a mapped bitmap's pixels: the length of its mapping.
constexpr std::size_t kMappingHeader = 64;

void unmapBitmap(void* pixels) {
    unsigned char* const mapping = static_cast<unsigned char*>(pixels) - kMappingHeader;
    std::size_t length = 0;
    std::memcpy(&length, mapping, sizeof length);
    ::munmap(mapping, length);
}

}  // namespace

QImage newPageBitmap(int width, int height) {
    constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
    const auto stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    if (bytes >= kMappedBitmap && bytes / stride == static_cast<std::size_t>(height)) {
        const std::size_t length = bytes + kMappingHeader;
        void* const mapping =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping != MAP_FAILED) {
#ifdef MADV_POPULATE_WRITE
            // A hint: without it the pages come as they are first drawn on.
            ::madvise(mapping, length, MADV_POPULATE_WRITE);
#endif
            std::memcpy(mapping, &length, sizeof length);
            unsigned char* const pixels = static_cast<unsigned char*>(mapping) + kMappingHeader;
            QImage image(pixels, width, height, static_cast<qsizetype>(stride), kFormat,
                         unmapBitmap, pixels);
            if (!image.isNull()) {
                return image;
            }
            ::munmap(mapping, length);
        }
    }
    return {width, height, kFormat};
}

}  // namespace qm::mupdf
