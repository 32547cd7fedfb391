// Reads a file of the program's resources: a regular file inside the given folder only, up to a
// size cap. Callers check the file name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The bytes of `folder`/`fileName`; none when the file is missing, resolves outside `folder`,
// is not a regular file or is larger than `maxBytes`.
std::optional<std::string> readBundledFile(const std::filesystem::path& folder,
                                           std::string_view fileName, std::size_t maxBytes);

}  // namespace qm
