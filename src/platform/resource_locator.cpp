/*
 * Looks for the resources folder on the first call and returns that same path from then on.
 */
#include "platform/resource_locator.h"

#include <system_error>

namespace qm {

namespace {

std::filesystem::path locate() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto beside = exe.parent_path() / "resources";
        if (std::filesystem::is_directory(beside, error)) {
            return beside;
        }
    }
    // Reached when the link cannot be read or no folder lies beside the program.
    return QM_SOURCE_RESOURCES_DIR;
}

}  // namespace

const std::filesystem::path& resourcesDirectory() {
    static const std::filesystem::path directory = locate();
    return directory;
}

}  // namespace qm
