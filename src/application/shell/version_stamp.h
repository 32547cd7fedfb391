// The version stamp installed with the program's resources (the file "version").
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qm {

// The version the program was built as.
inline constexpr char kExpectedShortVersion[] = "1.7.0";

// The stamp's first line without surrounding blanks; nothing when the file is missing, not a
// regular file or unreadable.
std::optional<std::string> readVersionStamp(const std::filesystem::path& resources);

}  // namespace qm
