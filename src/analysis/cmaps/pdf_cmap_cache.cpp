/*
 * Both lookups and inserts work on one lazily built store and hash the bytes before taking its
 * mutex, so the lock covers little more than a linear search and the list changes. A caller that
 * misses in find parses without the lock and then calls insert, which searches again because
 * another thread may have stored equal bytes meanwhile. Tables are shared and const, so one that
 * is evicted lives on for those still holding it.
 */
#include "analysis/cmaps/pdf_cmap_cache.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace qm {

namespace {

struct Entry {
    std::int32_t kind;
    std::size_t hash;
    std::string bytes;
    std::shared_ptr<const PDFCmapTable> table;
    std::size_t weight;
};

// Memory an entry holds, roughly: its bytes and a node per table entry.
std::size_t weightOf(std::string_view bytes, const PDFCmapTable& table) {
    constexpr std::size_t kNodeBytes = 64;
    std::size_t weight = bytes.size() + table.size() * kNodeBytes;
    for (const auto& [code, value] : table) {
        if (value.size() > 7) {  // beyond the string's inline buffer
            weight += value.size() * sizeof(char16_t);
        }
    }
    return weight;
}

struct Store {
    std::mutex mutex;
    std::deque<Entry> entries;  // oldest first
    std::size_t bytes = 0;

    std::deque<Entry>::iterator locate(std::int32_t kind, std::size_t hash, std::string_view data) {
        return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
            // The hash rules out nearly all mismatches cheaply; the full comparison decides, so
            // colliding hashes cannot mix up tables.
            return e.kind == kind && e.hash == hash && e.bytes == data;
        });
    }
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

std::shared_ptr<const PDFCmapTable> PDFCmapCache::find(std::int32_t kind, std::string_view bytes) {
    const std::size_t hash = std::hash<std::string_view>{}(bytes);
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    const auto it = s.locate(kind, hash, bytes);
    return it == s.entries.end() ? nullptr : it->table;
}

std::shared_ptr<const PDFCmapTable> PDFCmapCache::insert(
    std::int32_t kind, std::string_view bytes, std::shared_ptr<const PDFCmapTable> table) {
    const std::size_t weight = weightOf(bytes, *table);
    // Caching a table heavier than the whole budget would empty the store and still break the
    // limit.
    if (weight > kMaxBytes) {
        return table;
    }
    const std::size_t hash = std::hash<std::string_view>{}(bytes);
    Entry entry{kind, hash, std::string(bytes), table, weight};
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    if (const auto it = s.locate(kind, hash, bytes); it != s.entries.end()) {
        return it->table;
    }
    // Room is made before the entry goes in: with 60 MiB held and 10 MiB coming, the oldest go
    // until at most 54 MiB remain.
    while (!s.entries.empty() &&
           (s.entries.size() >= kMaxEntries || s.bytes + weight > kMaxBytes)) {
        s.bytes -= s.entries.front().weight;
        s.entries.pop_front();
    }
    s.bytes += weight;
    s.entries.push_back(std::move(entry));
    return table;
}

std::size_t PDFCmapCache::entryCount() {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    return s.entries.size();
}

}  // namespace qm
