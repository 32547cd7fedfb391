// Where the program's resources are: the "resources" folder beside the running program, or the
// source tree's when the program runs from a build without one (tests).
#pragma once

#include <filesystem>

namespace qm {

const std::filesystem::path& resourcesDirectory();

}  // namespace qm
