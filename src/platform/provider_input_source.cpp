/*
 * Gives qpdf a seekable byte stream over a shared provider, with one cached block of up to 64 KiB
 * per source. Short reads and the line-end search get their bytes through fill, which loads a
 * block when the cached one does not cover the position; longer reads bypass it. The position may
 * lie beyond the end, where a read yields nothing. Position and block change without a lock, so
 * threads must not use one source at the same time.
 */
#include "platform/provider_input_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace qm {

namespace {
constexpr qpdf_offset_t kBlockSize = qpdf_offset_t{64} * 1024;
}

// A null provider counts as size 0, so fill and read return before they would use it. The cap at
// half the offset range keeps sums of an in-range position and a block length from overflowing.
ProviderInputSource::ProviderInputSource(std::shared_ptr<const DataProvider> provider,
                                         std::string name)
    : provider_(std::move(provider)),
      name_(std::move(name)),
      size_(static_cast<qpdf_offset_t>(std::min<std::uint64_t>(
          provider_ ? provider_->size() : 0, std::numeric_limits<qpdf_offset_t>::max() / 2))),
      block_(static_cast<std::size_t>(kBlockSize)) {}

void ProviderInputSource::seek(qpdf_offset_t offset, int whence) {
    qpdf_offset_t base = 0;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = position_;
            break;
        case SEEK_END:
            base = size_;
            break;
        default:
            throw std::logic_error(name_ + ": invalid seek origin");
    }
    // Checks before adding, so that the sum cannot overflow. With 100 bytes, -101 from the end
    // throws, while +50 gives position 150.
    if ((offset < 0 && base + offset < 0) ||
        (offset > 0 && base > std::numeric_limits<qpdf_offset_t>::max() - offset)) {
        throw std::runtime_error(name_ + ": seek out of range");
    }
    position_ = base + offset;
}

bool ProviderInputSource::fill(qpdf_offset_t offset) {
    if (offset >= size_) {
        return false;
    }
    if (offset >= blockStart_ && offset < blockStart_ + blockLength_) {
        return true;
    }
    // The block begins at the requested offset, not at a multiple of its size, so going back
    // before it loads again.
    const qpdf_offset_t start = offset;
    blockStart_ = start;
    blockLength_ = static_cast<qpdf_offset_t>(
        provider_->readAt(static_cast<std::uint64_t>(start), block_.data(), block_.size()));
    return blockLength_ > 0;
}

size_t ProviderInputSource::read(char* buffer, size_t length) {
    // Recorded before the early return, so even an empty read updates it.
    last_offset = position_;
    if (position_ >= size_ || length == 0) {
        return 0;
    }
    length = static_cast<size_t>(
        std::min<qpdf_offset_t>(static_cast<qpdf_offset_t>(length), size_ - position_));
    size_t done = 0;
    if (static_cast<qpdf_offset_t>(length) >= kBlockSize) {
        // Large reads (stream data) go straight to the provider.
        done = provider_->readAt(static_cast<std::uint64_t>(position_), buffer, length);
    } else {
        // A read across the block's end takes several copies: with a block covering 0 to 65536,
        // 100 bytes from 65500 come as 36, then 64 from a new block.
        while (done < length && fill(position_ + static_cast<qpdf_offset_t>(done))) {
            const qpdf_offset_t at = position_ + static_cast<qpdf_offset_t>(done) - blockStart_;
            const size_t n =
                std::min<size_t>(length - done, static_cast<size_t>(blockLength_ - at));
            std::memcpy(buffer + done, block_.data() + at, n);
            done += n;
        }
    }
    // Advances only by the bytes obtained, so a short read leaves the position at the first
    // missing one.
    position_ += static_cast<qpdf_offset_t>(done);
    return done;
}

void ProviderInputSource::unreadCh(char /*ch*/) {
    if (position_ > 0) {
        --position_;
    }
}

// Returns the offset of the first CR or LF and leaves the position after the whole run of them:
// for "ab\r\n\ncd" from 0 it returns 2 and stops at 5. Without a line end, both are the size.
qpdf_offset_t ProviderInputSource::findAndSkipNextEOL() {
    if (position_ >= size_) {
        position_ = size_;
        last_offset = size_;
        return size_;
    }
    auto isEol = [](char c) { return c == '\r' || c == '\n'; };
    qpdf_offset_t p = position_;
    while (fill(p)) {
        const char* begin = block_.data() + (p - blockStart_);
        const char* end = block_.data() + blockLength_;
        const char* hit = std::find_if(begin, end, isEol);
        p += hit - begin;
        if (hit != end) {
            break;
        }
    }
    if (p >= size_ || !fill(p)) {
        position_ = size_;
        return size_;
    }
    const qpdf_offset_t result = p;
    ++p;
    while (fill(p) && isEol(block_[static_cast<std::size_t>(p - blockStart_)])) {
        ++p;
    }
    position_ = std::min(p, size_);
    return result;
}

}  // namespace qm
