/*
 * Reads a whole resource file into memory after confining it to a folder. The path is resolved and
 * compared first; type and size are then checked on the open descriptor, so they describe the very
 * file that is read.
 */
#include "analysis/cmaps/bundled_resource_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/file_descriptor.h"

namespace qm {

namespace {

// Compares whole path components, so /res/cmap2/x is not inside /res/cmap, and the folder is not
// inside itself. Both paths must be canonical, since ".." would count as an ordinary name.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto [folderEnd, fileIt] =
        std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return folderEnd == folder.end() && fileIt != file.end();
}

}  // namespace

std::optional<std::string> readBundledFile(const std::filesystem::path& folder,
                                           std::string_view fileName, std::size_t maxBytes) {
    // An embedded NUL would cut the path short once it is passed on as a C string.
    if (fileName.empty() || fileName.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::error_code ec;
    const auto base = std::filesystem::canonical(folder, ec);
    if (ec) {
        return std::nullopt;
    }
    // An absolute name would replace the base here, and links or ".." may lead out of it; the
    // comparison of the resolved path catches these.
    const auto file = std::filesystem::canonical(base / fileName, ec);
    if (ec || !isInside(file, base)) {
        return std::nullopt;
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < 0 || static_cast<std::size_t>(info.st_size) > maxBytes) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            return std::nullopt;
        }
        // The file became shorter after its size was taken; what was read is kept.
        if (n == 0) {
            bytes.resize(done);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace qm
