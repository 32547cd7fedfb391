// A provider over bytes in memory whose reads off the thread that made it wait while it is shut.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/data_provider.h"

namespace qm::test {

class GatedProvider final : public DataProvider {
  public:
    explicit GatedProvider(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override {
        if (std::this_thread::get_id() != owner_) {
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
        }
        return inner_.readAt(offset, buffer, length);
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // From now on, reads off the owning thread wait for open().
    void shut() {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }

  private:
    std::string bytes_;
    MemoryDataProvider inner_{bytes_};
    const std::thread::id owner_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    bool open_ = true;
};

}  // namespace qm::test
