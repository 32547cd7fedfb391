// The decoded images of one document, kept within a byte budget: past it, the least recently
// used are dropped and decoded again when next asked for. Bitmaps are handed out shared, so a
// dropped one stays valid for whoever still holds it. Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/bitmap.h"

class PDFImageCache {
  public:
    using BitmapRef = std::shared_ptr<const qm::Bitmap>;

    static constexpr std::size_t kDefaultBudget = std::size_t{256} << 20;

    explicit PDFImageCache(std::size_t budget = kDefaultBudget) : budget_(budget) {}
    PDFImageCache(const PDFImageCache&) = delete;
    PDFImageCache& operator=(const PDFImageCache&) = delete;

    // A key no other image of this cache has.
    std::uint64_t newKey();

    // The bitmap kept for `key`, now the most recently used; null when none is kept.
    BitmapRef find(std::uint64_t key);
    // Keeps `bitmap` for `key` and drops the least recently used others past the budget; a
    // bitmap larger than the whole budget is handed back without being kept.
    BitmapRef insert(std::uint64_t key, qm::Bitmap bitmap);
    // Drops what is kept for `key`.
    void erase(std::uint64_t key);

    std::size_t budget() const { return budget_; }
    // The bytes of the bitmaps kept.
    std::size_t heldBytes() const;
    std::size_t heldCount() const;

    static std::size_t bytesOf(const qm::Bitmap& bitmap);

  private:
    struct Entry {
        std::uint64_t key = 0;
        BitmapRef bitmap;
        std::size_t bytes = 0;
    };

    void eraseLocked(std::list<Entry>::iterator it);

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::uint64_t nextKey_ = 1;
    // Most recently used first.
    std::list<Entry> entries_;
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index_;
    std::size_t held_ = 0;
};
