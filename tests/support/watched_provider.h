// A provider over bytes in memory that records where each read starts and can hold reads: once
// shut on a range, a read starting in it waits until the test lets it through, one at a time or
// all of them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/data_provider.h"

namespace qm::test {

class WatchedProvider final : public DataProvider {
  public:
    explicit WatchedProvider(std::string bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override {
        {
            std::unique_lock lock(mutex_);
            starts_.push_back(offset);
            if (offset >= shutFrom_ && offset < shutTo_) {
                ++held_;
                changed_.notify_all();
                changed_.wait(lock, [&] { return passes_ > 0 || shutFrom_ >= shutTo_; });
                if (passes_ > 0) {
                    --passes_;
                }
                --held_;
            }
        }
        return inner_.readAt(offset, buffer, length);
    }

    // Reads starting in [from, to) wait from now on.
    void shut(std::uint64_t from, std::uint64_t to) {
        const std::lock_guard lock(mutex_);
        shutFrom_ = from;
        shutTo_ = to;
    }
    // Lets every read through.
    void open() {
        {
            const std::lock_guard lock(mutex_);
            shutFrom_ = shutTo_ = 0;
        }
        changed_.notify_all();
    }
    // Waits until a read is held; false after `timeout`.
    bool waitForHeldRead(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return held_ > 0; });
    }
    // Lets one held read through.
    void passOne() {
        {
            const std::lock_guard lock(mutex_);
            ++passes_;
        }
        changed_.notify_all();
    }

    // Reads that started in [from, to).
    int readsIn(std::uint64_t from, std::uint64_t to) const {
        const std::lock_guard lock(mutex_);
        int count = 0;
        for (const std::uint64_t start : starts_) {
            count += start >= from && start < to ? 1 : 0;
        }
        return count;
    }
    void forgetReads() {
        const std::lock_guard lock(mutex_);
        starts_.clear();
    }

  private:
    std::string bytes_;
    MemoryDataProvider inner_{bytes_};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::vector<std::uint64_t> starts_;
    std::uint64_t shutFrom_ = 0;
    std::uint64_t shutTo_ = 0;
    mutable int held_ = 0;
    mutable int passes_ = 0;
};

}  // namespace qm::test
