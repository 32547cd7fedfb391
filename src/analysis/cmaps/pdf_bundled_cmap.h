// The bundled CMap files: the UCS-2 ones, named "<Registry>-<Ordering>-UCS2" after a CID
// font's CIDSystemInfo, and the code → CID ones named as the encodings.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Largest bundled CMap file read.
inline constexpr std::size_t kMaxBundledCmapBytes = 4u << 20;

// True for a non-empty part of at most 64 characters from [A-Za-z0-9_].
bool isSafeCmapNamePart(std::string_view part);

// The bytes of resources/cmap/<registry>-<ordering>-UCS2 under `resources`; none when a part
// is not safe, or the file is missing, not a regular file inside that folder, or too large.
std::optional<std::string> readBundledUcs2Cmap(const std::filesystem::path& resources,
                                               std::string_view registry,
                                               std::string_view ordering);
// The same under the program's resources folder.
std::optional<std::string> readBundledUcs2Cmap(std::string_view registry,
                                               std::string_view ordering);

// The bytes of a bundled code → CID CMap, resources/cmap/<name> (such as "90ms-RKSJ-H"); none
// unless the name is at most 64 characters of [A-Za-z0-9_-] not starting with "-", and the
// file is there as for the UCS-2 files.
std::optional<std::string> readBundledCodeCmap(const std::filesystem::path& resources,
                                               std::string_view name);
std::optional<std::string> readBundledCodeCmap(std::string_view name);

}  // namespace qm
