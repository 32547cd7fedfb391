// Owns a file descriptor and closes it with the object.
#pragma once

#include <unistd.h>

namespace qm {

class FileDescriptor {
  public:
    // `fd` may be negative: nothing is open.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

}  // namespace qm
