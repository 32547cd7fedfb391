// The bitmaps a rasteriser draws pages into. A large one is a mapping of its own, all of it made
// writable at once when new, so that a first drawing does not wait on a fault for each page of
// memory as it draws. When its last image goes, the mapping goes back to a small pool, which
// hands it to a later drawing of the same size or a little smaller, already written: a drawing
// that follows another pays no fault for its bitmap. Small bitmaps come from the heap.
#pragma once

#include <QImage>

#include <cstddef>
#include <memory>

namespace qm::mupdf {

class PageBitmaps {
  public:
    // Bitmaps of at least this many bytes are mapped.
    static constexpr std::size_t kMappedBytes = std::size_t{256} << 10;
    // What the pool keeps at most.
    static constexpr std::size_t kKeptMappings = 4;
    static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

    PageBitmaps();
    // Lets go of the pool; images still out unmap their memory when they go.
    ~PageBitmaps();
    PageBitmaps(const PageBitmaps&) = delete;
    PageBitmaps& operator=(const PageBitmaps&) = delete;

    // A bitmap of width × height premultiplied ARGB pixels, its contents undefined; null when
    // there is no memory. Safe from one thread at a time; its images may go on any thread.
    QImage take(int width, int height);

    // Mappings in the pool now.
    std::size_t pooled() const;

    struct Pool;

  private:
    std::shared_ptr<Pool> pool_;
};

}  // namespace qm::mupdf
