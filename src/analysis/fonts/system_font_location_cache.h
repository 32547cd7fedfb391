// Remembers between runs where fontconfig found the system font: reading fontconfig's
// configuration takes milliseconds, opening the font directly far less. An entry holds only while
// the font file and what decides fontconfig's match (its configuration, its font caches and the
// environment that points at them) are unchanged; otherwise the font is looked up anew.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace qm {

struct SystemFontLocation {
    std::string path;
    int index = 0;

    friend bool operator==(const SystemFontLocation&, const SystemFontLocation&) = default;
};

class SystemFontLocationCache {
  public:
    // Entries larger than this are not read.
    static constexpr std::size_t kMaxEntryBytes = std::size_t{64} * 1024;

    // `file` is where the entry lives; an empty path keeps nothing.
    explicit SystemFontLocationCache(std::filesystem::path file) : file_(std::move(file)) {}

    // quillmark/system-font under $XDG_CACHE_HOME, else under ~/.cache; empty when neither is
    // known.
    static std::filesystem::path defaultFile();

    // The stored location while it still holds; none when there is no entry, it is malformed
    // or anything it was checked against has changed.
    std::optional<SystemFontLocation> load() const;
    // Replaces the entry (best effort: a failure leaves the old entry or none).
    void store(const SystemFontLocation& location) const;

    // What an entry for `location` is checked against, one fact per line.
    static std::string fingerprint(const SystemFontLocation& location);

  private:
    std::filesystem::path file_;
};

}  // namespace qm
