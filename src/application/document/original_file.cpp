/*
 * Records a file's path, type and size once at construction; a failed stat and an empty file both
 * leave the size 0.
 */
#include "application/document/original_file.h"

#include <sys/stat.h>

#include <utility>

OriginalFile::OriginalFile(std::string fullPath, QString fileTypeDescription)
    : fullPath_(std::move(fullPath)), fileTypeDescription_(std::move(fileTypeDescription)) {
    struct stat st {};
    if (::stat(fullPath_.c_str(), &st) == 0 && st.st_size > 0) {
        byteSize_ = static_cast<std::uint64_t>(st.st_size);
    }
}

std::string OriginalFile::name() const {
    const std::size_t slash = fullPath_.rfind('/');
    // "/a/b.pdf" has its last slash at 2, giving "b.pdf".
    return slash == std::string::npos ? fullPath_ : fullPath_.substr(slash + 1);
}
