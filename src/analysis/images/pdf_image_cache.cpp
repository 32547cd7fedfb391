/*
 * Keeps decoded bitmaps in a list ordered by last use, with a map from key to list position so
 * that lookups need no search. The list, the map and the byte total change together under one
 * mutex.
 */
#include "analysis/images/pdf_image_cache.h"

#include <iterator>
#include <utility>

std::uint64_t PDFImageCache::newKey() {
    const std::lock_guard lock(mutex_);
    return nextKey_++;
}

PDFImageCache::BitmapRef PDFImageCache::find(std::uint64_t key) {
    const std::lock_guard lock(mutex_);
    const auto it = index_.find(key);
    if (it == index_.end()) {
        return nullptr;
    }
    // Splicing moves the node without copying it, so the iterator stored in the index stays valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->bitmap;
}

PDFImageCache::BitmapRef PDFImageCache::insert(std::uint64_t key, qm::Bitmap bitmap) {
    // Measured before the bitmap is moved from.
    const std::size_t bytes = bytesOf(bitmap);
    auto shared = std::make_shared<const qm::Bitmap>(std::move(bitmap));
    const std::lock_guard lock(mutex_);
    // The old entry goes first, even when the new bitmap then proves too large to keep.
    if (const auto it = index_.find(key); it != index_.end()) {
        eraseLocked(it->second);
    }
    if (bytes > budget_) {
        return shared;
    }
    // With a budget of 100, 90 held and 20 coming in, entries leave from the back until at most 80
    // remain.
    while (!entries_.empty() && held_ + bytes > budget_) {
        eraseLocked(std::prev(entries_.end()));
    }
    entries_.push_front(Entry{key, shared, bytes});
    index_.emplace(key, entries_.begin());
    held_ += bytes;
    return shared;
}

void PDFImageCache::erase(std::uint64_t key) {
    const std::lock_guard lock(mutex_);
    if (const auto it = index_.find(key); it != index_.end()) {
        eraseLocked(it->second);
    }
}

std::size_t PDFImageCache::heldBytes() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

std::size_t PDFImageCache::heldCount() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t PDFImageCache::bytesOf(const qm::Bitmap& bitmap) {
    return bitmap.pixels().size() * sizeof(qm::Argb);
}

void PDFImageCache::eraseLocked(std::list<Entry>::iterator it) {
    // The entry's size and key are read before the list erase destroys it.
    held_ -= it->bytes;
    index_.erase(it->key);
    entries_.erase(it);
}
