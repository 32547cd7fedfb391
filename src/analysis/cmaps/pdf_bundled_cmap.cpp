/*
 * Maps CMap names to files in the "cmap" folder and leaves the reading to readBundledFile. Names
 * are checked against a fixed set of characters before a path is made from them. The overloads
 * without a folder use resourcesDirectory().
 */
#include "analysis/cmaps/pdf_bundled_cmap.h"

#include <algorithm>

#include "analysis/cmaps/bundled_resource_file.h"
#include "platform/resource_locator.h"

namespace qm {

// With neither "/" nor "." allowed, a part cannot name another folder. "-" is refused too, as it
// separates the parts in the file name.
bool isSafeCmapNamePart(std::string_view part) {
    if (part.empty() || part.size() > 64) {
        return false;
    }
    return std::all_of(part.begin(), part.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

std::optional<std::string> readBundledUcs2Cmap(const std::filesystem::path& resources,
                                               std::string_view registry,
                                               std::string_view ordering) {
    if (!isSafeCmapNamePart(registry) || !isSafeCmapNamePart(ordering)) {
        return std::nullopt;
    }
    std::string name;
    // Two parts of 64 characters give the longest name, 64 + 1 + 64 + 5 = 134.
    name.append(registry).append("-").append(ordering).append("-UCS2");
    return readBundledFile(resources / "cmap", name, kMaxBundledCmapBytes);
}

std::optional<std::string> readBundledUcs2Cmap(std::string_view registry,
                                               std::string_view ordering) {
    return readBundledUcs2Cmap(resourcesDirectory(), registry, ordering);
}

std::optional<std::string> readBundledCodeCmap(const std::filesystem::path& resources,
                                               std::string_view name) {
    // The empty test must come before front(), which needs a character. Unlike in
    // isSafeCmapNamePart, hyphens are allowed after the first place, because encoding names
    // contain them.
    const bool safe = !name.empty() && name.size() <= 64 && name.front() != '-' &&
                      std::all_of(name.begin(), name.end(), [](char c) {
                          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                 (c >= '0' && c <= '9') || c == '_' || c == '-';
                      });
    if (!safe) {
        return std::nullopt;
    }
    return readBundledFile(resources / "cmap", name, kMaxBundledCmapBytes);
}

std::optional<std::string> readBundledCodeCmap(std::string_view name) {
    return readBundledCodeCmap(resourcesDirectory(), name);
}

}  // namespace qm
