#include "platform/thread_heap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <latch>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sanitized_allocator.h"

namespace {

// The kernel's large-page mode: "always", "madvise", "never", or empty when it has none.
std::string largePageMode() {
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(file, line);
    const auto open = line.find('[');
    const auto close = line.find(']');
    return open == std::string::npos || close == std::string::npos
               ? std::string()
               : line.substr(open + 1, close - open - 1);
}

// Whether the kernel may back the mapping holding `address` with large pages, from
// /proc/self/smaps; nullopt when no mapping holds it.
std::optional<bool> largePagesAllowedAt(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long long begin = 0;
        unsigned long long end = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &begin, &end) == 2 &&
            line.find(':') > line.find(' ')) {
            inside = at >= begin && at < end;
        } else if (inside && line.rfind("THPeligible:", 0) == 0) {
            return line.find('1') != std::string::npos;
        }
    }
    return std::nullopt;
}

bool sanitized() {
#ifdef QM_SANITIZED_ALLOCATOR
    return true;
#else
    return false;
#endif
}

// Whether the large-page tests can run: glibc's own allocator, of a version the code takes large
// pages with, and a kernel that gives them on advice.
bool largePagesTestable() {
    return !sanitized() && qm::largePageHeapsAvailable() && largePageMode() == "madvise";
}

TEST(ThreadHeapTest, LargePagesAreLeftOffUnderASanitizersAllocator) {
    if (!sanitized()) {
        GTEST_SKIP() << "built without a sanitizer";
    }
    EXPECT_FALSE(qm::largePageHeapsAvailable());
    qm::prepareHeapForThreads();
    std::optional<bool> advised;
    std::thread([&advised] {
        qm::useLargePagesForThreadHeap();
        const auto block = std::make_unique<char[]>(64 << 10);
        advised = largePagesAllowedAt(block.get());
    }).join();
    if (largePageMode() == "madvise") {
        EXPECT_EQ(advised, std::optional<bool>(false));
    }
}

TEST(ThreadHeapTest, MainHeapAndAdvisedThreadHeapsMayUseLargePages) {
    if (!largePagesTestable()) {
        GTEST_SKIP() << "needs glibc's own allocator of a measured version and a kernel that "
                        "gives large pages on advice";
    }
    qm::prepareHeapForThreads();
    // Blocks from the main heap's top: past its first, partly used, large page.
    std::vector<std::unique_ptr<char[]>> mainBlocks;
    for (int i = 0; i < 64; ++i) {
        mainBlocks.push_back(std::make_unique<char[]>(64 << 10));
    }
    const char* const mainBlock = mainBlocks.back().get();
    EXPECT_EQ(largePagesAllowedAt(mainBlock), std::optional<bool>(true));

    // Two threads alive at once have heaps of their own; only the one that asks gets large pages.
    std::optional<bool> plainThread;
    std::optional<bool> advisedThread;
    std::optional<bool> mainHeapFromThread;
    std::latch plainAllocated(1);
    std::latch advisedDone(1);
    std::thread plain([&] {
        const auto block = std::make_unique<char[]>(64 << 10);
        plainThread = largePagesAllowedAt(block.get());
        plainAllocated.count_down();
        advisedDone.wait();
    });
    plainAllocated.wait();
    std::thread advised([&] {
        qm::useLargePagesForThreadHeap();
        // Enough to grow the heap past its first large page, which an older heap may lack.
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 64; ++i) {
            blocks.push_back(std::make_unique<char[]>(64 << 10));
        }
        advisedThread = largePagesAllowedAt(blocks.back().get());
        // Asking again is harmless.
        qm::useLargePagesForThreadHeap();
        mainHeapFromThread = largePagesAllowedAt(mainBlock);
        advisedDone.count_down();
    });
    advised.join();
    plain.join();
    EXPECT_EQ(plainThread, std::optional<bool>(false));
    EXPECT_EQ(advisedThread, std::optional<bool>(true));
    EXPECT_EQ(mainHeapFromThread, std::optional<bool>(true));
}

// The calling thread's minor page faults so far.
long threadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Has threads that ask for large pages write 1 MiB of small blocks each and exits with 0 when
// every one of them took fewer than a quarter of the 256 faults small pages would cost. A new
// thread's heap starts with the pages glibc wrote its header on. Several threads at once, so that
// some of them get heaps made for them.
[[noreturn]] void writeFromAdvisedThreadsAndExit() {
    constexpr int kThreads = 4;
    constexpr std::size_t kBlock = 16 << 10;
    constexpr std::size_t kBlocks = (1 << 20) / kBlock;
    std::vector<long> faults(kThreads, -1);
    std::latch started(kThreads);
    std::latch done(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            qm::useLargePagesForThreadHeap();
            std::vector<std::unique_ptr<char[]>> blocks;
            blocks.reserve(kBlocks);
            started.arrive_and_wait();
            const long before = threadFaults();
            for (std::size_t i = 0; i < kBlocks; ++i) {
                blocks.push_back(std::make_unique<char[]>(kBlock));
                std::memset(blocks.back().get(), 1, kBlock);
            }
            faults[t] = threadFaults() - before;
            // Held until every thread has measured, so that none reuses another's heap.
            done.arrive_and_wait();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    bool few = true;
    for (int t = 0; t < kThreads; ++t) {
        std::fprintf(stderr, "thread %d: %ld faults\n", t, faults[t]);
        few = few && faults[t] >= 0 && faults[t] < 64;
    }
    std::_Exit(few ? 0 : 1);
}

TEST(ThreadHeapDeathTest, AdvisedThreadHeapsWorkOnLargePagesFromTheirFirstBlocks) {
    if (!largePagesTestable()) {
        GTEST_SKIP() << "needs glibc's own allocator of a measured version and a kernel that "
                        "gives large pages on advice";
    }
    // In a process of its own: the threads of earlier tests leave heaps behind, trimmed back to
    // small pages, which new threads take over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qm::prepareHeapForThreads();
            writeFromAdvisedThreadsAndExit();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
