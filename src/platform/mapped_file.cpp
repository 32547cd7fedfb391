/*
 * Wraps a POSIX mapping in a movable owner. open() checks and maps the file, and the resulting
 * object alone holds the duty to unmap. A null data_ means that duty is gone, whether the object
 * was moved from or gave its bytes to keepForProcess(), and the destructor then does nothing.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace qm {

std::optional<MappedFile> MappedFile::open(const std::string& path, std::uint64_t maxBytes) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::optional<MappedFile> mapped;
    // An empty file is turned away here because mmap rejects a zero length. A size equal to
    // maxBytes still passes.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::uint64_t>(info.st_size) <= maxBytes) {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            // The temporary is moved into the optional and left null, so its destructor unmaps
            // nothing. The mapping also outlasts the close of fd below.
            mapped = MappedFile(static_cast<const std::uint8_t*>(data), size);
        }
    }
    ::close(fd);
    return mapped;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without this test a self-move would unmap the bytes and leave the object empty.
    if (this != &other) {
        // Takes over the current mapping and unmaps it on leaving the block.
        MappedFile old(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

std::span<const std::uint8_t> MappedFile::keepForProcess() && {
    // With data_ null the destructor skips munmap, and bytes() is empty from here on.
    return {std::exchange(data_, nullptr), std::exchange(size_, 0)};
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
}

}  // namespace qm
