// Direct-access byte source of one document: reads by position, safe from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class DataProvider {
  public:
    virtual ~DataProvider() = default;
    DataProvider() = default;
    DataProvider(const DataProvider&) = delete;
    DataProvider& operator=(const DataProvider&) = delete;

    // Total size in bytes.
    virtual std::uint64_t size() const = 0;
    // Copies up to `length` bytes at `offset` into `buffer`; returns the number copied, 0 at or
    // past the end and on a read error.
    virtual std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const = 0;
};

// Bytes held in memory.
class MemoryDataProvider final : public DataProvider {
  public:
    explicit MemoryDataProvider(std::vector<unsigned char> bytes);
    explicit MemoryDataProvider(const std::string& bytes);

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override;

  private:
    const std::vector<unsigned char> bytes_;
};

// An open file descriptor that the provider owns and closes. Reads use pread, so they need no
// shared file position and may come from any thread; the file is never mapped.
class FileDataProvider final : public DataProvider {
  public:
    // Takes ownership of `fd`; the size is read once here.
    explicit FileDataProvider(int fd);
    ~FileDataProvider() override;

    // Opens `path` read-only; null when it cannot be opened or is not a regular file.
    static std::shared_ptr<FileDataProvider> open(const std::string& path);

    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override;

  private:
    int fd_;
    std::uint64_t size_ = 0;
};

}  // namespace qm
