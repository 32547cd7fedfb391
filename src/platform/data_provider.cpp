/*
 * Serves bytes by position from memory or from a file descriptor. Both readers cut a request at
 * the known size, so a short count is normal near the end: 200 bytes asked for at 900 of 1000 give
 * 100.
 */
#include "platform/data_provider.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qm {

MemoryDataProvider::MemoryDataProvider(std::vector<unsigned char> bytes)
    : bytes_(std::move(bytes)) {}

MemoryDataProvider::MemoryDataProvider(const std::string& bytes)
    : bytes_(bytes.begin(), bytes.end()) {}

std::size_t MemoryDataProvider::readAt(std::uint64_t offset, void* buffer,
                                       std::size_t length) const {
    // Must come first, or the unsigned subtraction below would wrap.
    if (offset >= bytes_.size()) {
        return 0;
    }
    const std::size_t n = std::min<std::uint64_t>(length, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
}

FileDataProvider::FileDataProvider(int fd) : fd_(fd) {
    struct stat st {};
    // A bad descriptor, a failed fstat or an empty file leaves the size 0, and readAt then returns
    // before using the descriptor.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size > 0) {
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
}

FileDataProvider::~FileDataProvider() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::shared_ptr<FileDataProvider> FileDataProvider::open(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; the regular-file check refuses it after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    // No provider owns the descriptor yet, so it has to be closed here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FileDataProvider>(fd);
}

std::size_t FileDataProvider::readAt(std::uint64_t offset, void* buffer, std::size_t length) const {
    if (offset >= size_) {
        return 0;
    }
    // The size is the one read at construction; bytes appended later are not served.
    length = std::min<std::uint64_t>(length, size_ - offset);
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
        // A signal interrupted the call before it read anything, so the same range is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An error or an early end of file keeps the bytes read so far.
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace qm
