#include "platform/mupdf/page_bitmaps.h"

#include <sys/mman.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace qm::mupdf {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

struct Mapping {
    void* base = nullptr;
    std::size_t length = 0;
};

void unmap(const Mapping& mapping) {
    ::munmap(mapping.base, mapping.length);
}

// A new mapping of `length` bytes, written through; none when the system has no memory.
Mapping newMapping(std::size_t length) {
    void* const base =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        return {};
    }
#ifdef MADV_POPULATE_WRITE
    // A hint: without it the pages come as they are first drawn on.
    ::madvise(base, length, MADV_POPULATE_WRITE);
#endif
    return {base, length};
}

}  // namespace

struct PageBitmaps::Pool {
    std::mutex mutex;
    // Oldest first.
    std::vector<Mapping> free;

    ~Pool() {
        for (const Mapping& mapping : free) {
            unmap(mapping);
        }
    }

    // The smallest pooled mapping of at least `length` bytes that wastes at most a quarter.
    Mapping takeFitting(std::size_t length) {
        const std::lock_guard lock(mutex);
        auto best = free.end();
        for (auto it = free.begin(); it != free.end(); ++it) {
            if (it->length >= length && it->length - length <= length / 4 &&
                (best == free.end() || it->length < best->length)) {
                best = it;
            }
        }
        if (best == free.end()) {
            return {};
        }
        const Mapping mapping = *best;
        free.erase(best);
        return mapping;
    }

    void giveBack(const Mapping& mapping) {
        std::vector<Mapping> dropped;
        {
            const std::lock_guard lock(mutex);
            free.push_back(mapping);
            std::size_t bytes = 0;
            for (const Mapping& kept : free) {
                bytes += kept.length;
            }
            // The oldest go first.
            auto keep = free.begin();
            while (keep != free.end() &&
                   (static_cast<std::size_t>(free.end() - keep) > kKeptMappings ||
                    bytes > kKeptBytes)) {
                bytes -= keep->length;
                dropped.push_back(*keep);
                ++keep;
            }
            free.erase(free.begin(), keep);
        }
        for (const Mapping& gone : dropped) {
            unmap(gone);
        }
    }
};

namespace {

// What an image's cleanup gets: its mapping and the pool it goes back to, if still there.
struct Lease {
    std::weak_ptr<PageBitmaps::Pool> pool;
    Mapping mapping;
};

void release(void* info) {
    const std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
    if (const auto pool = lease->pool.lock()) {
        pool->giveBack(lease->mapping);
    } else {
        unmap(lease->mapping);
    }
}

}  // namespace

PageBitmaps::PageBitmaps() : pool_(std::make_shared<Pool>()) {}

PageBitmaps::~PageBitmaps() = default;

QImage PageBitmaps::take(int width, int height) {
    const auto stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    if (bytes < kMappedBytes || bytes / stride != static_cast<std::size_t>(height)) {
        return {width, height, kFormat};
    }
    Mapping mapping = pool_->takeFitting(bytes);
    if (!mapping.base) {
        mapping = newMapping(bytes);
    }
    if (!mapping.base) {
        return {};
    }
    auto lease = std::make_unique<Lease>(Lease{pool_, mapping});
    QImage image(static_cast<uchar*>(mapping.base), width, height, static_cast<qsizetype>(stride),
                 kFormat, release, lease.get());
    if (image.isNull()) {
        unmap(mapping);
        return {};
    }
    // Owned by the image from now on, let go in its cleanup.
    static_cast<void>(lease.release());
    return image;
}

std::size_t PageBitmaps::pooled() const {
    const std::lock_guard lock(pool_->mutex);
    return pool_->free.size();
}

}  // namespace qm::mupdf
