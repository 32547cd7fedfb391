// A regular file mapped read-only into memory for as long as the object lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qm {

class MappedFile {
  public:
    // The file at `path`; none when it is not a regular file, is empty, is larger than
    // `maxBytes`, or cannot be mapped.
    static std::optional<MappedFile> open(const std::string& path, std::uint64_t maxBytes);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // The mapped bytes; they keep their address when the object is moved.
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    // The mapped bytes, left mapped to the end of the process: for data handed to code that may
    // use it until then.
    std::span<const std::uint8_t> keepForProcess() &&;

  private:
    MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace qm
